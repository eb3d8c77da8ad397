#include "platform/console.h"

#include "platform/localecharset.h"

#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

constexpr char16_t kFirstByteStandIn = 0xF700;

bool shownAsIs(char32_t c)
{
    // Tab is a control character as well, so it has to pass before the switch; a newline does not
    // pass and is replaced.
    if (c == U'\t')
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

}  // namespace

QString printable(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    // Goes by code points, so a surrogate pair is judged as one character and gives at most one
    // question mark.
    for (const char32_t c : text.toUcs4())
        shown += shownAsIs(c) ? QString::fromUcs4(&c, 1) : QStringLiteral("?");
    return shown;
}

QString argumentFromBytes(const QByteArray &bytes)
{
    QString argument;
    argument.reserve(bytes.size());
    for (const char byte : bytes) {
        // char may be signed; without the cast 0xE9 could be negative and count as below 0x80.
        const auto value = static_cast<unsigned char>(byte);
        argument += value < 0x80 ? QChar(value) : QChar(char16_t(kFirstByteStandIn + value));
    }
    return argument;
}

QByteArray argumentBytes(const QString &argument)
{
    QByteArray bytes;
    bytes.reserve(argument.size());
    for (const QChar c : argument) {
        if (c.unicode() < 0x80)
            bytes += char(c.unicode());
        else if (c.unicode() >= kFirstByteStandIn + 0x80 && c.unicode() <= kFirstByteStandIn + 0xFF)
            bytes += char(c.unicode() - kFirstByteStandIn);
        else
            bytes += QString(c).toUtf8();
    }
    return bytes;
}

QString argumentText(const QString &argument)
{
    return fromLocaleCharset(argumentBytes(argument));
}

QString shownArgument(const QString &argument)
{
    return printable(argumentText(argument));
}

void Console::out(const QString &text)
{
    outBytes(toLocaleCharset(text));
}

void Console::outBytes(const QByteArray &bytes)
{
    // Nothing is written after a failure, so m_outError keeps the first cause.
    if (m_outError != 0 || bytes.isEmpty())
        return;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0)
        m_outError = errno != 0 ? errno : EIO;
}

void Console::err(const QString &text)
{
    const QByteArray bytes = toLocaleCharset(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool Console::finish()
{
    // ferror() can report an earlier failure without setting errno; cleared first, errno then
    // stays 0 and EIO is used.
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && m_outError == 0)
        m_outError = errno != 0 ? errno : EIO;
    // Closing is the last chance to hear of a failed write (a full disk on
    // NFS, for one).
    if (std::fclose(stdout) != 0 && m_outError == 0)
        m_outError = errno != 0 ? errno : EIO;
    if (m_outError == 0)
        return true;
    // Standard output is closed by now, so the message goes to standard error.
    err(QStringLiteral("%1: cannot write standard output: %2\n")
            .arg(m_program, fromLocaleCharset(std::strerror(m_outError))));
    return false;
}

}  // namespace platform
