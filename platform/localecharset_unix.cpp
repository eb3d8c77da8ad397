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
const char *localeCodeset()
{
    const char *codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || qstricmp(codeset, "ANSI_X3.4-1968") == 0)
        return "UTF-8";
    return codeset;
}

}  // namespace

bool localeIsUtf8()
{
    return qstricmp(localeCodeset(), "UTF-8") == 0;
}

QByteArray toLocaleCharset(const QString &text)
{
    // A character the set cannot hold becomes one '?', as the ANSI
    // conversion does.
    QStringEncoder encoder(localeCodeset());
    return localeIsUtf8() || !encoder.isValid() ? text.toUtf8() : QByteArray(encoder(text));
}

QString fromLocaleCharset(const QByteArray &bytes)
{
    QStringDecoder decoder(localeCodeset());
    return localeIsUtf8() || !decoder.isValid() ? QString::fromUtf8(bytes) : QString(decoder(bytes));
}

}  // namespace platform
