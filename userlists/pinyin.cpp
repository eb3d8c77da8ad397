/*
 * Makes the search pinyin of a caption. pinyinOf walks it character by character, gathers runs of
 * Latin letters and digits, and asks the one shared Readings object for each Han character. That
 * looks in the built-in table first, and only for a character outside it takes the mutex, then
 * tries its cache and at last ICU.
 */
#include "userlists/pinyin.h"

#include <QHash>
#include <QMutex>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>

namespace userlists {
namespace {

// The first three ranges are the table's blocks; the last, beyond the BMP, is left to ICU.
bool isHan(char32_t c)
{
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
           || (c >= 0x20000 && c <= 0x2FA1F);
}

bool isLatinOrDigit(char32_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

#include "pinyintable.inc"

// The reading made at build time; none for a character beyond its blocks.
std::optional<QString> tableReading(char32_t han)
{
    for (const ReadingBlock &block : kReadingBlocks) {
        // A character in a block without a reading gives an empty string, not nullopt, so ICU is
        // not asked again.
        if (han >= block.first && han <= block.last)
            return QString::fromLatin1(kSyllables[block.readings[han - block.first]]);
    }
    return std::nullopt;
}

// The rare characters beyond the table are read once per process with ICU
// itself; its transliterator is slow to build and not to be shared between
// threads.
class Readings {
public:
    QString of(char32_t han)
    {
        if (std::optional<QString> reading = tableReading(han))
            return *reading;
        const QMutexLocker lock(&m_mutex);
        if (const auto found = m_readings.constFind(han); found != m_readings.cend())
            return *found;
        QString reading;
        if (transliterator()) {
            icu::UnicodeString text(static_cast<UChar32>(han));
            m_transliterator->transliterate(text);
            reading = QString::fromUtf16(reinterpret_cast<const char16_t *>(text.getBuffer()), text.length())
                          .toLower()
                          .trimmed();
            reading.removeIf([](QChar c) { return !(c >= u'a' && c <= u'z'); });
        }
        // Empty readings are kept too, so a character ICU cannot read is tried once.
        m_readings.insert(han, reading);
        return reading;
    }

private:
    // Call with m_mutex held. A failed creation is remembered and not repeated; readings then come
    // out empty.
    icu::Transliterator *transliterator()
    {
        if (!m_triedToCreate) {
            m_triedToCreate = true;
            UErrorCode status = U_ZERO_ERROR;
            m_transliterator.reset(icu::Transliterator::createInstance(
                icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
            if (U_FAILURE(status))
                m_transliterator.reset();
        }
        return m_transliterator.get();
    }

    QMutex m_mutex;
    QHash<char32_t, QString> m_readings;
    std::unique_ptr<icu::Transliterator> m_transliterator;
    bool m_triedToCreate = false;
};

Readings &readings()
{
    static Readings shared;
    return shared;
}

}  // namespace

QString pinyinOf(const QString &caption)
{
    QStringList syllables;
    QString latin;
    bool sawHan = false;
    const auto endLatin = [&] {
        if (!latin.isEmpty())
            syllables.append(std::exchange(latin, {}).toLower());
    };
    // Code points, not UTF-16 units: a Han character beyond the BMP would otherwise arrive as two
    // surrogates.
    for (const char32_t c : caption.toUcs4()) {
        if (isLatinOrDigit(c)) {
            latin.append(QChar(char16_t(c)));
            continue;
        }
        // Whatever is not an ASCII letter or digit ends the run: "CCTV-1综合" gives "cctv 1 zong
        // he", "CCTV1综合" gives "cctv1 zong he".
        endLatin();
        if (!isHan(c))
            continue;
        sawHan = true;
        if (const QString reading = readings().of(c); !reading.isEmpty())
            syllables.append(reading);
    }
    endLatin();
    return sawHan ? syllables.join(QLatin1Char(' ')) : QString();
}

}  // namespace userlists
