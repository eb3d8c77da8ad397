#pragma once

#include <QString>

namespace userlists {

// The caption's pinyin as the search wants it, as the catalog keeps it:
// lowercase syllables separated by blanks ("cctv 1 zong he"), one per Han
// character, a run of Latin letters and digits read as one syllable; empty
// without Han characters. Read with ICU's Han-Latin transliteration, which
// reads each character alone. Safe to call from any thread.
QString pinyinOf(const QString &caption);

}  // namespace userlists
