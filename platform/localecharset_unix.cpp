// The locale's character set through iconv, which knows every set a Unix
// locale can name (GBK, GB18030, Big5, the ISO 8859 family).

#include "platform/localecharset.h"

#include <cerrno>

#include <iconv.h>
#include <langinfo.h>

namespace platform {
namespace {

// QCoreApplication has called setlocale(LC_ALL, ""), so this is the user's
// character set. The plain C locale counts as UTF-8, as it does for Qt's own
// file names; taken as ASCII it would turn every Chinese name into '?'.
bool isUtf8(const char *codeset)
{
    return codeset == nullptr || *codeset == '\0' || qstricmp(codeset, "UTF-8") == 0
           || qstricmp(codeset, "ANSI_X3.4-1968") == 0;
}

// Converts `input`; where a sequence cannot be converted, `replacement` is
// written instead and `skip` says how many input bytes the sequence had.
template <typename Skip>
QByteArray convert(const char *to, const char *from, const QByteArray &input, QByteArrayView replacement, Skip skip)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out(input.size() * 4 + 8, '\0');
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if ((errno != EILSEQ && errno != EINVAL) || outLeft < size_t(replacement.size()))
            break;
        for (char c : replacement) {
            *outPtr++ = c;
            --outLeft;
        }
        const size_t skipped = qMin(skip(in, inLeft), inLeft);
        in += skipped;
        inLeft -= skipped;
    }
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    out.truncate(qsizetype(outPtr - out.data()));
    return out;
}

}  // namespace

bool localeIsUtf8()
{
    return isUtf8(nl_langinfo(CODESET));
}

QByteArray toLocaleCharset(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (localeIsUtf8())
        return utf8;
    // One '?' per character, as the ANSI conversion does: the whole UTF-8
    // sequence is skipped.
    const QByteArray converted = convert(nl_langinfo(CODESET), "UTF-8", utf8, "?", [](const char *in, size_t left) {
        size_t length = 1;
        while (length < left && (static_cast<unsigned char>(in[length]) & 0xC0) == 0x80)
            ++length;
        return length;
    });
    return converted.isEmpty() && !utf8.isEmpty() ? utf8 : converted;
}

QString fromLocaleCharset(const QByteArray &bytes)
{
    if (localeIsUtf8())
        return QString::fromUtf8(bytes);
    const QByteArray utf8 = convert("UTF-8", nl_langinfo(CODESET), bytes, "\xEF\xBF\xBD",
                                    [](const char *, size_t) { return size_t(1); });
    return utf8.isEmpty() && !bytes.isEmpty() ? QString::fromUtf8(bytes) : QString::fromUtf8(utf8);
}

}  // namespace platform
