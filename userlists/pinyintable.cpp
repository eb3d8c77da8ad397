// Writes the pinyin reading of every Han character of the Basic
// Multilingual Plane, as ICU's Han-Latin transliteration reads it alone, as
// C++ for the user lists to compile in: a list's titles are read without
// building a transliterator, which costs a fifth of a second a process.
//   pinyin_table OUTPUT
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The BMP's Han blocks; pinyin.cpp reads the rest, rare, with ICU itself.
constexpr char32_t kBlocks[][2] = {{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: pinyin_table OUTPUT\n", stderr);
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> reader(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !reader) {
        std::fprintf(stderr, "pinyin_table: no Han-Latin transliteration: %s\n", u_errorName(status));
        return 1;
    }
    std::map<std::string, int> syllableIndex;
    std::vector<std::string> syllables{""};  // 0: no reading
    syllableIndex[""] = 0;
    std::FILE *out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    std::fputs("// Made at build time by pinyin_table from ICU's Han-Latin transliteration.\n", out);
    for (const auto &block : kBlocks) {
        std::fprintf(out, "static const unsigned short kReadings%04X[] = {", unsigned(block[0]));
        for (char32_t c = block[0]; c <= block[1]; ++c) {
            icu::UnicodeString text(static_cast<UChar32>(c));
            reader->transliterate(text);
            std::string utf8;
            text.toUTF8String(utf8);
            std::string reading;
            for (const char letter : utf8) {
                const char lower = (letter >= 'A' && letter <= 'Z') ? char(letter - 'A' + 'a') : letter;
                if (lower >= 'a' && lower <= 'z')
                    reading += lower;
            }
            auto [found, added] = syllableIndex.try_emplace(reading, int(syllables.size()));
            if (added)
                syllables.push_back(reading);
            std::fprintf(out, "%s%d", c == block[0] ? "" : ",", found->second);
        }
        std::fputs("};\n", out);
    }
    std::fputs("static const char *const kSyllables[] = {", out);
    for (size_t i = 0; i < syllables.size(); ++i)
        std::fprintf(out, "%s\"%s\"", i == 0 ? "" : ",", syllables[i].c_str());
    std::fputs("};\n", out);
    std::fputs("struct ReadingBlock { char32_t first; char32_t last; const unsigned short *readings; };\n"
               "static const ReadingBlock kReadingBlocks[] = {", out);
    for (const auto &block : kBlocks)
        std::fprintf(out, "{0x%04X, 0x%04X, kReadings%04X},", unsigned(block[0]), unsigned(block[1]), unsigned(block[0]));
    std::fputs("};\n", out);
    return std::fclose(out) == 0 ? 0 : 1;
}
