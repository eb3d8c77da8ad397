#pragma once

#include <QString>

namespace userlists {

// The caption's pinyin as the search wants it, as the catalog keeps it:
// lowercase syllables separated by blanks ("cctv 1 zong he"), one per Han
// character, a run of Latin letters and digits read as one syllable; empty
// without Han characters. Read as ICU's Han-Latin transliteration reads
// each character alone: from a table made with it at build time, and with
// ICU itself for the rare characters beyond the table. Safe to call from any
// thread.
QString pinyinOf(const QString &caption);

}  // namespace userlists
