// The locale's character set on Linux and other Unix systems, by the name the
// C library gives it ("GBK", "GB18030", "BIG5"), converted by Qt (through
// ICU, which knows every set a locale can name).

#include "platform/localecharset.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <langinfo.h>

namespace platform {
namespace {

// QCoreApplication has called setlocale(LC_ALL, ""), so this is the user's
// character set. The plain C locale counts as UTF-8, as it does for Qt's own
// file names; taken as ASCII it would turn every Chinese name into '?'.
// Null for UTF-8.
const char *otherCodeset()
{
    const char *codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || qstricmp(codeset, "ANSI_X3.4-1968") == 0
        || qstricmp(codeset, "UTF-8") == 0)
        return nullptr;
    return codeset;
}

}  // namespace

bool localeIsUtf8()
{
    return otherCodeset() == nullptr;
}

QByteArray toLocaleCharset(const QString &text)
{
    const char *codeset = otherCodeset();
    if (!codeset)
        return text.toUtf8();
    // A character the set cannot hold becomes one '?', as the ANSI
    // conversion does.
    QStringEncoder encoder(codeset);
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toUtf8();
}

QString fromLocaleCharset(const QByteArray &bytes)
{
    const char *codeset = otherCodeset();
    if (!codeset)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(codeset);
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes);
}

}  // namespace platform
