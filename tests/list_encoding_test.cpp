// The program's own conversions, held to the system's iconv; the strict UTF-8 decoder; telling
// the encoding of a list from its bytes.

#include "files/file_system.h"
#include "lists/list_loading.h"
#include "lists/list_encoding.h"
#include "tests/support/case_name.h"
#include "tests/support/cp1251.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace morvane {
namespace {

// Makes a one-byte string from an int in 0..255, so the table tests can feed every byte value,
// zero included, as text.
std::string byteText(int byte)
{
    return std::string(1, static_cast<char>(byte));
}

// Writes each byte as two upper-case hex digits followed by a space, for failure messages; for
// example, 0x41 0xFF gives "41 FF ". The four-byte buffer holds the two digits, the space and the
// NUL that snprintf adds.
std::string describe(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(byte));
        text += hex;
    }
    return text;
}

// Holds windows1251ToUtf8 and toWindows1251 to the system's iconv over all 256 bytes. Where iconv
// converts a byte, both directions must match it exactly. 0x98 is expected to be the only byte
// iconv refuses, and for it the program's own table must give U+FFFD.
TEST(ConversionTableTest, EveryWindows1251ByteIsTheSystemsCharacterBothWays)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::optional<std::string> utf8 = tryConvertText("UTF-8", "WINDOWS-1251", byteText(byte));
        if (!utf8) {
            EXPECT_EQ(byte, 0x98) << "the only byte without a character";
            EXPECT_EQ(windows1251ToUtf8(byteText(byte)), "\uFFFD");
            continue;
        }
        EXPECT_EQ(windows1251ToUtf8(byteText(byte)), *utf8) << describe(byteText(byte));
        EXPECT_EQ(toWindows1251(*utf8, Encoding::utf8), byteText(byte)) << describe(*utf8);
    }
}

// A code page as its iconv name, which tryConvertText and convertText receive, paired with the
// program's Encoding value for it.
struct CodePageCase {
    const char* name; // as iconv knows it
    Encoding encoding;
};

class SingleByteTableTest : public testing::TestWithParam<CodePageCase> {};

// For each byte, when iconv maps it into Windows-1251, toWindows1251 must give the same result.
// When iconv cannot, toWindows1251 must throw, and the error's character() must begin with the
// quoted character that iconv reads there, followed by its code point.
TEST_P(SingleByteTableTest, EveryByteIsTheSystemsCharacter)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text = byteText(byte);
        const std::optional<std::string> expected = tryConvertText("WINDOWS-1251", GetParam().name, text);
        if (expected) {
            EXPECT_EQ(toWindows1251(text, GetParam().encoding), *expected) << describe(text);
            continue;
        }
        // No Windows-1251 form: the error names the character the system reads there.
        const std::string character = convertText("UTF-8", GetParam().name, text);
        try {
            toWindows1251(text, GetParam().encoding);
            ADD_FAILURE() << describe(text) << "converted";
        } catch (const ConversionError& error) {
            EXPECT_TRUE(error.character().starts_with("\"" + character + "\" (U+")) << error.character();
        }
    }
}

// The lambda gives each instance a name of letters only; gtest rejects parameter names holding a
// hyphen, as "KOI8-R" does.
INSTANTIATE_TEST_SUITE_P(CodePages, SingleByteTableTest,
                         testing::Values(CodePageCase{"KOI8-R", Encoding::koi8r}, CodePageCase{"CP866", Encoding::cp866}),
                         [](const testing::TestParamInfo<CodePageCase>& codePage) {
                             return codePage.param.encoding == Encoding::koi8r ? "Koi8r" : "Cp866";
                         });

class Utf16TableTest : public testing::TestWithParam<CodePageCase> {};

TEST_P(Utf16TableTest, EveryCharacterOfTheBasicPlaneIsTheSystemsAndSurrogatesPairUp)
{
    // UTF-16BE writes a unit's high byte first and UTF-16LE its low byte first; for example, unit
    // 0x0410 becomes the bytes 04 10 in big-endian and 10 04 in little-endian.
    const bool bigEndian = GetParam().encoding == Encoding::utf16be;
    const auto unitText = [&](unsigned unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        return bigEndian ? std::string{high, low} : std::string{low, high};
    };
    // Every 16-bit unit from 1 up, lone surrogates included, is converted alone and compared with
    // iconv. converted stays nullopt when toWindows1251 throws, so a refused unit passes only if
    // iconv refuses it too.
    for (unsigned unit = 1; unit < 0x10000; ++unit) {
        const std::string text = unitText(unit);
        const std::optional<std::string> expected = tryConvertText("WINDOWS-1251", GetParam().name, text);
        std::optional<std::string> converted;
        try {
            converted = toWindows1251(text, GetParam().encoding);
        } catch (const ConversionError&) {
        }
        EXPECT_EQ(converted, expected) << std::hex << unit;
    }
    // A high surrogate followed by a low one must be read as one character. iconv gives U+1F600
    // for the pair, and toWindows1251's error must name that whole character, not either half.
    const std::string emoji = unitText(0xD83D) + unitText(0xDE00);
    EXPECT_EQ(tryConvertText("UTF-8", GetParam().name, emoji), "😀");
    try {
        toWindows1251(emoji, GetParam().encoding);
        ADD_FAILURE() << "converted";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "line 1 holds \"😀\" (U+1F600), which has no Windows-1251 form");
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, Utf16TableTest,
                         testing::Values(CodePageCase{"UTF-16LE", Encoding::utf16le},
                                         CodePageCase{"UTF-16BE", Encoding::utf16be}),
                         [](const testing::TestParamInfo<CodePageCase>& codePage) {
                             return codePage.param.encoding == Encoding::utf16le ? "LittleEndian" : "BigEndian";
                         });

// Only agreement is checked here: toWindows1251 must throw exactly when iconv cannot convert the
// character to Windows-1251, whether or not the character lies outside the code page.
TEST(ConversionTableTest, UnicodeCharactersWithoutAWindows1251FormAreErrorsAsForTheSystem)
{
    // A sample beyond the code page: letters of other Cyrillic alphabets, accents, symbols, emoji.
    for (const char* character : {"ǯ", "Ӂ", "é", "ß", "€", "™", "─", "😀", "\uFEFF", "\u00A0"}) {
        const bool systemConverts = tryConvertText("WINDOWS-1251", "UTF-8", character).has_value();
        bool converts = true;
        try {
            toWindows1251(character, Encoding::utf8);
        } catch (const ConversionError&) {
            converts = false;
        }
        EXPECT_EQ(converts, systemConverts) << character;
    }
}

// One isValidUtf8 case: its bytes and whether they must be accepted.
struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

class StrictUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(StrictUtf8Test, AcceptsOnlyWellFormedText)
{
    EXPECT_EQ(isValidUtf8(GetParam().bytes), GetParam().valid);
}

// The cases mark the edges of well-formed UTF-8. Overlong forms, surrogate code points, code
// points past the last one, five-byte forms, stray continuation bytes and sequences cut short are
// all refused. The last code point, the last one below the surrogates and a lone byte-order mark
// all pass.
INSTANTIATE_TEST_SUITE_P(
    Forms, StrictUtf8Test,
    testing::Values(Utf8Case{"Empty", "", true}, Utf8Case{"Ascii", "Ivanov\r\n", true},
                    Utf8Case{"Cyrillic", "Иванов Иван", true}, Utf8Case{"ByteOrderMark", "\xEF\xBB\xBF", true},
                    Utf8Case{"ThreeBytes", "€", true}, Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", true},
                    Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", true}, Utf8Case{"BelowSurrogates", "\xED\x9F\xBF", true},
                    Utf8Case{"OverlongSlash", "\xC0\xAF", false}, Utf8Case{"OverlongTwoBytes", "\xC1\xBF", false},
                    Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false},
                    Utf8Case{"OverlongFourBytes", "\xF0\x80\x80\xAF", false},
                    Utf8Case{"HighSurrogate", "\xED\xA0\x80", false}, Utf8Case{"LowSurrogate", "\xED\xBF\xBF", false},
                    Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", false}, Utf8Case{"FiveBytes", "\xF8\x88\x80\x80\x80", false},
                    Utf8Case{"LoneContinuation", "a\x80", false}, Utf8Case{"CutTwoBytes", "\xD0", false},
                    Utf8Case{"CutThreeBytes", "\xE2\x82", false}, Utf8Case{"CutBeforeNextCharacter", "\xD0" "a", false},
                    Utf8Case{"ByteFF", "\xFF", false}, Utf8Case{"Windows1251Name", "\xC8\xE2\xE0\xED", false}),
    CaseName());

// The text to convert, the encoding it is read as, and the exact message its ConversionError must
// carry.
struct ConversionErrorCase {
    const char* name;
    std::string text;
    Encoding from;
    std::string message;
};

class ConversionErrorTest : public testing::TestWithParam<ConversionErrorCase> {};

TEST_P(ConversionErrorTest, NamesTheLineAndTheCharacter)
{
    try {
        toWindows1251(GetParam().text, GetParam().from);
        ADD_FAILURE() << "converted";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), GetParam().message.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ConversionErrorTest,
    testing::Values(
        ConversionErrorCase{"FirstLine", "Џǯорђе", Encoding::utf8, "line 1 holds \"ǯ\" (U+01EF), which has no Windows-1251 form"},
        ConversionErrorCase{"AfterCrLf", "Иван\r\nПётр\r\nǯ", Encoding::utf8,
                            "line 3 holds \"ǯ\" (U+01EF), which has no Windows-1251 form"},
        ConversionErrorCase{"AfterLoneCrAndLf", "a\rb\nc\r\n\r\n😀", Encoding::utf8,
                            "line 5 holds \"😀\" (U+1F600), which has no Windows-1251 form"},
        ConversionErrorCase{"NotUtf8", "Иван\n\xD0\xFF", Encoding::utf8, "line 2 holds the byte 0xD0, which is not UTF-8"},
        ConversionErrorCase{"Surrogate", "\xED\xA0\x80", Encoding::utf8,
                            "line 1 holds the bytes 0xED 0xA0 0x80, which are not UTF-8"},
        ConversionErrorCase{"Overlong", "a\r\n\xC0\x80", Encoding::utf8, "line 2 holds the bytes 0xC0 0x80, which are not UTF-8"},
        ConversionErrorCase{"LoneContinuation", "\x98", Encoding::utf8, "line 1 holds the byte 0x98, which is not UTF-8"},
        ConversionErrorCase{"Utf16LoneSurrogate", std::string("a\0\r\0\n\0\x00\xD8", 8), Encoding::utf16le,
                            "line 2 holds the bytes 0x00 0xD8, which are not UTF-16"},
        ConversionErrorCase{"Utf16CutLastByte", std::string("\0a\0\n\0", 5), Encoding::utf16be,
                            "line 2 holds the byte 0x00, which is not UTF-16"},
        ConversionErrorCase{"Utf16NoForm", std::string("\0a\0\r\x01\xEF", 6), Encoding::utf16be,
                            "line 2 holds \"ǯ\" (U+01EF), which has no Windows-1251 form"},
        ConversionErrorCase{"Cp866BoxDrawing", "\x88\xA2\xA0\xAD\r\xB0", Encoding::cp866,
                            "line 2 holds \"░\" (U+2591), which has no Windows-1251 form"},
        ConversionErrorCase{"Koi8rBoxDrawing", "\xE9\xD7\xC1\xCE\n\x80", Encoding::koi8r,
                            "line 2 holds \"─\" (U+2500), which has no Windows-1251 form"}),
    CaseName());

// listToWindows1251 drops a leading byte-order mark only for UTF-8 and the UTF-16 encodings. The
// same mark later in UTF-8 text is converted like any other character, and here that throws.
TEST(ConversionTest, AByteOrderMarkIsDroppedOnlyFromUtf8AndUtf16)
{
    EXPECT_EQ(listToWindows1251("\xEF\xBB\xBFИван", Encoding::utf8), toCp1251("Иван"));
    // Read as Windows-1251, the three leading bytes are ordinary characters and come through as
    // they stand.
    EXPECT_EQ(listToWindows1251("\xEF\xBB\xBF\xC8\xE2", Encoding::windows1251), "\xEF\xBB\xBF\xC8\xE2");
    EXPECT_THROW(listToWindows1251("Иван\xEF\xBB\xBF", Encoding::utf8), ConversionError) << "only at the start";
    const std::string utf16le = convertText("UTF-16LE", "UTF-8", "Иван\r\n");
    // Forced utf16 takes its byte order from the mark, FF FE meaning little-endian and FE FF
    // big-endian, and drops the mark just as utf16le does.
    EXPECT_EQ(listToWindows1251("\xFF\xFE" + utf16le, Encoding::utf16le), toCp1251("Иван\r\n"));
    EXPECT_EQ(listToWindows1251("\xFF\xFE" + utf16le, Encoding::utf16), toCp1251("Иван\r\n"));
    EXPECT_EQ(listToWindows1251("\xFE\xFF" + convertText("UTF-16BE", "UTF-8", "Иван"), Encoding::utf16), toCp1251("Иван"));
    EXPECT_EQ(listToWindows1251("\xFF\xFE" + toCp1251("Иван"), Encoding::windows1251), "\xFF\xFE" + toCp1251("Иван"))
        << "Windows-1251 beginning with яю, as it stands";
}

// Single-byte text ends at its first zero byte; UTF-16 ends at its first zero unit.
TEST(ConversionTest, TheTextEndsAtItsFirstNulAndInUtf16AtItsFirstNulCharacter)
{
    EXPECT_EQ(listToWindows1251(std::string("ab\0cd", 5), Encoding::windows1251), "ab");
    EXPECT_EQ(listToWindows1251(std::string("ab\0cd", 5), Encoding::koi8r), "ab");
    const std::string utf16le = convertText("UTF-16LE", "UTF-8", "Иван\r\nИ");
    // The two FF bytes after the zero unit are never decoded, so they cause no error.
    EXPECT_EQ(listToWindows1251(utf16le + std::string("\0\0\xFF\xFF", 4), Encoding::utf16le), toCp1251("Иван\r\nИ"));
}

// encodingNamed ignores case, accepts names with or without the hyphen, and knows CP1251 and
// IBM866 as aliases. "auto", an empty name, a trailing space and encodings it lacks all give
// nullopt.
TEST(EncodingNameTest, NamesInAnyCaseAndTheUsualAliases)
{
    const std::vector<std::pair<const char*, std::optional<Encoding>>> cases{
        {"windows-1251", Encoding::windows1251}, {"Windows-1251", Encoding::windows1251},
        {"CP1251", Encoding::windows1251},       {"windows1251", Encoding::windows1251},
        {"utf-8", Encoding::utf8},               {"UTF8", Encoding::utf8},
        {"koi8-r", Encoding::koi8r},             {"KOI8R", Encoding::koi8r},
        {"auto", std::nullopt},                  {"latin1", std::nullopt},
        {"utf-16", Encoding::utf16},             {"UTF16LE", Encoding::utf16le},
        {"utf-16be", Encoding::utf16be},         {"cp866", Encoding::cp866},
        {"IBM866", Encoding::cp866},             {"", std::nullopt},
        {"utf-8 ", std::nullopt},                {"utf-32", std::nullopt},
    };
    for (const auto& [name, encoding] : cases)
        EXPECT_EQ(encodingNamed(name), encoding) << name;
}

// Letter cases made on Windows-1251 bytes, where each letter has one capital and one small form.
enum class LetterCase { asWritten, capitals, small, capsLock, mixed };

// Recases Windows-1251 bytes by arithmetic. Capitals lie in 0xC0–0xDF plus 0xA8, and small letters
// run from 0xE0 up plus 0xB8. Each small form is its capital plus 0x20, or plus 0x10 for the 0xA8
// pair, so 0xC0 becomes 0xE0 in small. capsLock swaps both ways. Any other byte, ASCII included,
// is left as it is.
std::string inCase(std::string windows1251, LetterCase letterCase, std::size_t entry = 0)
{
    // mixed chooses a case from the entry index, cycling through capitals, small, capsLock and
    // asWritten; entry 5, for example, gets small.
    if (letterCase == LetterCase::mixed)
        letterCase = std::array{LetterCase::capitals, LetterCase::small, LetterCase::capsLock, LetterCase::asWritten}[entry % 4];
    for (char& byte : windows1251) {
        const auto value = static_cast<unsigned char>(byte);
        const bool capital = (value >= 0xC0 && value <= 0xDF) || value == 0xA8;
        const bool small = value >= 0xE0 || value == 0xB8;
        const int toSmall = value == 0xA8 ? 0x10 : 0x20;
        if (capital && (letterCase == LetterCase::small || letterCase == LetterCase::capsLock))
            byte = static_cast<char>(value + toSmall);
        else if (small && (letterCase == LetterCase::capitals || letterCase == LetterCase::capsLock))
            byte = static_cast<char>(value - (value == 0xB8 ? 0x10 : 0x20));
    }
    return windows1251;
}

/// Windows-1251 entries as a list file saved in `savedAs` (an iconv name, with a byte-order mark
/// where `mark` holds one), lines ended by CR LF.
std::string savedList(const std::vector<std::string>& windows1251Entries, const char* savedAs, std::string_view mark = "")
{
    // CR LF is added to each entry before the whole text is converted, and the mark goes in front
    // afterwards as raw bytes, untouched by iconv.
    std::string text;
    for (const std::string& entry : windows1251Entries)
        text += entry + "\r\n";
    return std::string(mark) + convertText(savedAs, "WINDOWS-1251", text);
}

// Converts the UTF-8 literals to Windows-1251 and cases them. entries.size() at each push is the
// new entry's index, which mixed uses to cycle cases.
std::vector<std::string> cp1251(std::initializer_list<const char*> utf8Entries, LetterCase letterCase = LetterCase::asWritten)
{
    std::vector<std::string> entries;
    for (const char* entry : utf8Entries)
        entries.push_back(inCase(toCp1251(entry), letterCase, entries.size()));
    return entries;
}

// One detection case: the bytes of a list, the encoding detectEncoding must report, and the exact
// message of its badSequence error, or empty when there is none.
struct DetectionCase {
    const char* name;
    std::string bytes;
    Encoding expected;
    const char* badSequence; // the error of a file that is UTF-8 or UTF-16 but for a few bytes; "" for none
};

// Lets gtest print a case by its name alone instead of dumping its bytes.
void PrintTo(const DetectionCase& detection, std::ostream* out)
{
    *out << detection.name;
}

class DetectionTest : public testing::TestWithParam<DetectionCase> {};

// Encodings are compared through encodingName so that a mismatch prints readable names. A missing
// badSequence is compared as an empty message.
TEST_P(DetectionTest, TellsTheEncodingByHowTheTextReads)
{
    const Detection detection = detectEncoding(GetParam().bytes);
    EXPECT_EQ(encodingName(detection.encoding), encodingName(GetParam().expected)) << describe(GetParam().bytes);
    EXPECT_EQ(detection.badSequence ? detection.badSequence->what() : "", std::string(GetParam().badSequence));
}

const auto kNames = {"Иванов", "Петров", "Сидорова", "Кузнецов", "Ёлкин", "Щукин-Шуйский"};
const std::string kLeMark = "\xFF\xFE";
const std::string kBeMark = "\xFE\xFF";

std::string utf8With(std::string_view bytes)
{
    return "Иванов\r\nПетров\r\nСидорова\r\n" + std::string(bytes) + "\r\nКузнецов\r\n";
}

// Per these cases, text with no non-ASCII letters, ASCII behind a UTF-8 mark and text too short to
// tell all give Windows-1251. So do Windows-1251 bytes that happen to form valid UTF-8. UTF-8 or
// UTF-16 with a few bad bytes is still reported as that encoding, with badSequence naming the line
// and the bytes. UTF-16 is recognised in either byte order, with a mark or without.
INSTANTIATE_TEST_SUITE_P(
    Lists, DetectionTest,
    testing::Values(
        DetectionCase{"Empty", "", Encoding::windows1251, ""},
        DetectionCase{"PureAscii", "Ivanov\r\nPetrov\r\nO'Brien\r\n", Encoding::windows1251, ""},
        DetectionCase{"Windows1251", savedList(cp1251(kNames), "WINDOWS-1251"), Encoding::windows1251, ""},
        DetectionCase{"Windows1251Capitals", savedList(cp1251(kNames, LetterCase::capitals), "WINDOWS-1251"),
                      Encoding::windows1251, ""},
        DetectionCase{"Windows1251Small", savedList(cp1251(kNames, LetterCase::small), "WINDOWS-1251"), Encoding::windows1251, ""},
        DetectionCase{"Windows1251CapsLock", savedList(cp1251(kNames, LetterCase::capsLock), "WINDOWS-1251"),
                      Encoding::windows1251, ""},
        // Caps Lock once read as KOI8-R: two entries are enough, and Ё, a box in KOI8-R, once stopped it.
        DetectionCase{"CapsLockSurnameBesideNames", savedList(cp1251({"иВАНОВ", "Иван", "Павлович"}), "WINDOWS-1251"),
                      Encoding::windows1251, ""},
        DetectionCase{"TwoCapsLockEntries", savedList(cp1251({"иВАНОВ", "ПЕТРОВ"}), "WINDOWS-1251"), Encoding::windows1251, ""},
        DetectionCase{"CapsLockYo", savedList(cp1251({"сЕМЁН"}), "WINDOWS-1251"), Encoding::windows1251, ""},
        DetectionCase{"Windows1251OneShortName", savedList(cp1251({"Ия"}), "WINDOWS-1251"), Encoding::windows1251, ""},
        DetectionCase{"Windows1251BeginningWithYaYu", savedList(cp1251({"яюИванов", "Петров"}), "WINDOWS-1251"),
                      Encoding::windows1251, ""},
        DetectionCase{"Windows1251WithLatinEntries", savedList(cp1251({"Smith", "Иванов", "O'Brien", "Петров"}), "WINDOWS-1251"),
                      Encoding::windows1251, ""},
        DetectionCase{"Windows1251WithALatinLetterInAName", savedList(cp1251({"Петрoв", "Сидоров"}), "WINDOWS-1251"),
                      Encoding::windows1251, ""},
        // Valid UTF-8 by accident: "Рё" is the UTF-8 of "и"; a UTF-8 mark before ASCII alone says nothing of letters.
        DetectionCase{"Windows1251ThatIsValidUtf8", savedList(cp1251({"Рё", "Smith"}), "WINDOWS-1251"), Encoding::windows1251, ""},
        DetectionCase{"Utf8MarkBeforeAscii", "\xEF\xBB\xBFIvanov\r\nPetrov\r\n", Encoding::windows1251, ""},
        DetectionCase{"Utf8", savedList(cp1251(kNames), "UTF-8"), Encoding::utf8, ""},
        DetectionCase{"Utf8Capitals", savedList(cp1251(kNames, LetterCase::capitals), "UTF-8"), Encoding::utf8, ""},
        DetectionCase{"Utf8WithAMark", savedList(cp1251(kNames), "UTF-8", "\xEF\xBB\xBF"), Encoding::utf8, ""},
        DetectionCase{"Utf8OneLetter", "Я\r\n", Encoding::utf8, ""},
        DetectionCase{"Utf8WithLatinEntries", savedList(cp1251({"Smith", "Иванов", "O'Brien"}), "UTF-8"), Encoding::utf8, ""},
        // Nearly UTF-8 is an error, not Windows-1251.
        DetectionCase{"Utf8WithAnOverlongForm", utf8With("Ив\xC0\x80нов"), Encoding::utf8,
                      "line 4 holds the bytes 0xC0 0x80, which are not UTF-8"},
        DetectionCase{"Utf8WithASurrogate", utf8With("Ив\xED\xA0\x80нов"), Encoding::utf8,
                      "line 4 holds the bytes 0xED 0xA0 0x80, which are not UTF-8"},
        DetectionCase{"Utf8WithAStray98", utf8With("Ив\x98нов"), Encoding::utf8, "line 4 holds the byte 0x98, which is not UTF-8"},
        DetectionCase{"Utf8WithALatin1Letter", utf8With("Ren\xE9"), Encoding::utf8, "line 4 holds the byte 0xE9, which is not UTF-8"},
        DetectionCase{"Utf8CutInItsLastCharacter", "Иванов\r\nПетро\xD0", Encoding::utf8,
                      "line 2 holds the byte 0xD0, which is not UTF-8"},
        DetectionCase{"Koi8r", savedList(cp1251(kNames), "KOI8-R"), Encoding::koi8r, ""},
        DetectionCase{"Koi8rCapitals", savedList(cp1251(kNames, LetterCase::capitals), "KOI8-R"), Encoding::koi8r, ""},
        DetectionCase{"Koi8rSmall", savedList(cp1251(kNames, LetterCase::small), "KOI8-R"), Encoding::koi8r, ""},
        DetectionCase{"Koi8rCapsLock", savedList(cp1251(kNames, LetterCase::capsLock), "KOI8-R"), Encoding::koi8r, ""},
        DetectionCase{"Koi8rWithLatinEntries", savedList(cp1251({"Smith", "Иванов", "O'Brien", "Петров"}), "KOI8-R"),
                      Encoding::koi8r, ""},
        DetectionCase{"Koi8rTooShortToTell", savedList(cp1251({"Ия"}), "KOI8-R"), Encoding::windows1251, ""},
        DetectionCase{"Cp866", savedList(cp1251(kNames), "CP866"), Encoding::cp866, ""},
        DetectionCase{"Cp866Capitals", savedList(cp1251(kNames, LetterCase::capitals), "CP866"), Encoding::cp866, ""},
        DetectionCase{"Cp866Mixed", savedList(cp1251(kNames, LetterCase::mixed), "CP866"), Encoding::cp866, ""},
        // Windows Notepad's "Unicode" is UTF-16 LE with a mark.
        DetectionCase{"Utf16LeWithAMark", savedList(cp1251(kNames), "UTF-16LE", kLeMark), Encoding::utf16le, ""},
        DetectionCase{"Utf16BeWithAMark", savedList(cp1251(kNames), "UTF-16BE", kBeMark), Encoding::utf16be, ""},
        DetectionCase{"Utf16WithAMarkBeforeAscii", kLeMark + convertText("UTF-16LE", "UTF-8", "Ivan\r\n"), Encoding::utf16le, ""},
        DetectionCase{"Utf16LeWithoutAMark", savedList(cp1251(kNames), "UTF-16LE"), Encoding::utf16le, ""},
        DetectionCase{"Utf16BeWithoutAMark", savedList(cp1251(kNames, LetterCase::capitals), "UTF-16BE"), Encoding::utf16be, ""},
        DetectionCase{"Utf16BeOfLatinLetters", convertText("UTF-16BE", "UTF-8", "Ivan\r\nPetr\r\n"), Encoding::utf16be, ""},
        DetectionCase{"Utf16WithALoneSurrogate",
                      kLeMark + convertText("UTF-16LE", "UTF-8", "Иван\r\n") + std::string("\x00\xD8", 2) + convertText("UTF-16LE", "UTF-8", "Пётр\r\n"),
                      Encoding::utf16le, "line 2 holds the bytes 0x00 0xD8, which are not UTF-16"},
        DetectionCase{"Utf16CutInItsLastCharacter", convertText("UTF-16LE", "UTF-8", "Иван\r\nПётр") + "\x1F",
                      Encoding::utf16le, "line 2 holds the byte 0x1F, which is not UTF-16"},
        DetectionCase{"Utf16LeOfOneEntryWithoutALineBreak", convertText("UTF-16LE", "UTF-8", "Август"),
                      Encoding::utf16le, ""},
        DetectionCase{"Utf16BeOfOneEntryWithoutALineBreak", convertText("UTF-16BE", "UTF-8", "Ёж"),
                      Encoding::utf16be, ""},
        DetectionCase{"CyrillicUtf16ShapeCutInACharacterIsNoUtf16", std::string("\x04\x10\x04\x31\x04"),
                      Encoding::windows1251, ""},
        DetectionCase{"OneCyrillicCharacterInUtf16IsTooShortToTell", convertText("UTF-16LE", "UTF-8", "Я"),
                      Encoding::windows1251, ""},
        // A NUL ends a single-byte text: zero bytes that could be its end are no UTF-16.
        DetectionCase{"NulAfterWindows1251", std::string("ab\0cd", 5), Encoding::windows1251, ""}),
    CaseName());

// Every list of the real names, in every letter case and every encoding, reads as what it is,
// and converts back to the Windows-1251 original.
TEST(DetectionTest, TheRealNamesInEveryCaseAndEncoding)
{
    // Each way a list may be saved: the iconv name, the Encoding detection must report, and a
    // byte-order mark to put first. UTF-16 LE appears both with a mark and without one.
    const struct {
        const char* iconvName;
        Encoding encoding;
        std::string_view mark;
    } kSavedAs[] = {{"WINDOWS-1251", Encoding::windows1251, ""}, {"UTF-8", Encoding::utf8, ""},
                    {"UTF-8", Encoding::utf8, "\xEF\xBB\xBF"},  {"UTF-16LE", Encoding::utf16le, "\xFF\xFE"},
                    {"UTF-16BE", Encoding::utf16be, "\xFE\xFF"}, {"UTF-16LE", Encoding::utf16le, ""},
                    {"KOI8-R", Encoding::koi8r, ""},             {"CP866", Encoding::cp866, ""}};
    // MORVANE_NAMES is walked recursively, and only the .txt files in it are used, their entries
    // taken as Windows-1251.
    for (const auto& file : std::filesystem::recursive_directory_iterator(MORVANE_NAMES)) {
        if (file.path().extension() != ".txt")
            continue;
        const NameList names = splitEntries(readFile(file.path()));
        for (const LetterCase letterCase :
             {LetterCase::asWritten, LetterCase::capitals, LetterCase::small, LetterCase::capsLock, LetterCase::mixed}) {
            std::vector<std::string> entries;
            for (const std::string_view name : names)
                entries.push_back(inCase(std::string(name), letterCase, entries.size()));
            // The result every conversion must reproduce: the cased entries in Windows-1251 with
            // CR LF breaks, whatever form the list was saved in.
            const std::string windows1251 = savedList(entries, "WINDOWS-1251");
            for (const auto& savedAs : kSavedAs) {
                const std::string bytes = savedList(entries, savedAs.iconvName, savedAs.mark);
                const Detection detection = detectEncoding(bytes);
                EXPECT_EQ(encodingName(detection.encoding), encodingName(savedAs.encoding))
                    << file.path() << " " << static_cast<int>(letterCase) << " " << savedAs.iconvName;
                // For every full list of real names, close() must report false.
                EXPECT_FALSE(detection.close()) << file.path();
                EXPECT_EQ(listToWindows1251(bytes, detection.encoding), windows1251) << file.path();
            }
        }
    }
}

// Short lists of the real names in Windows-1251, in any case, stay Windows-1251; in UTF-8 they are
// told as it. (Single-byte code pages of lists this short may stay Windows-1251: a close call.)
TEST(DetectionTest, ShortListsOfTheRealNames)
{
    // Pools the entries of every names file into one list, so that short lists can draw names from
    // different files.
    std::vector<std::string> all;
    for (const auto& file : std::filesystem::recursive_directory_iterator(MORVANE_NAMES)) {
        if (file.path().extension() == ".txt") {
            const NameList names = splitEntries(readFile(file.path()));
            all.insert(all.end(), names.begin(), names.end());
        }
    }
    // For each starting name, lists of one, two and three entries are built. Stepping 97 places
    // modulo the pool size picks them; for example, with 1000 names and first = 10, the indices
    // are 10, 107 and 204.
    for (std::size_t first = 0; first < all.size(); ++first) {
        for (const std::size_t count : {1u, 2u, 3u}) {
            std::vector<std::string> entries;
            for (std::size_t i = 0; i < count; ++i)
                entries.push_back(all[(first + i * 97) % all.size()]); // names from far apart
            // mixed is not among these cases. inCase gets no entry index here, so mixed would give
            // the same result as capitals.
            for (const LetterCase letterCase : {LetterCase::asWritten, LetterCase::capitals, LetterCase::small, LetterCase::capsLock}) {
                std::vector<std::string> cased;
                for (const std::string& entry : entries)
                    cased.push_back(inCase(entry, letterCase));
                // Short Windows-1251 lists must stay Windows-1251, and short UTF-8 lists must be
                // recognised as UTF-8, in every case. On failure the first entry is shown in
                // UTF-8.
                EXPECT_EQ(detectEncoding(savedList(cased, "WINDOWS-1251")).encoding, Encoding::windows1251)
                    << windows1251ToUtf8(cased.front());
                EXPECT_EQ(detectEncoding(savedList(cased, "UTF-8")).encoding, Encoding::utf8) << windows1251ToUtf8(cased.front());
            }
        }
    }
}

// The three files are saved as Windows-1251, as UTF-8 behind a mark and as KOI8-R. loadInputLists
// returns one record per file, in the order fams, names, otch, each with the Detection found and
// the Encoding actually read. With nothing forced, the two must match.
TEST(LoadInputListsTest, ReadsEachFileInItsOwnEncodingUnlessOneIsForced)
{
    TempDir dir;
    writeFile(dir.path() / "fams.txt", toCp1251("Иванов\r\nПетров\r\n"));
    writeFile(dir.path() / "names.txt", "\xEF\xBB\xBFИван\r\nПётр\r\n");
    writeFile(dir.path() / "otch.txt", convertText("KOI8-R", "UTF-8", "Павлович\r\nИльич\r\n"));
    InputLists lists;
    const auto encodings = loadInputLists(dir.path(), lists);
    EXPECT_EQ(lists.fams, (NameList{toCp1251("Иванов"), toCp1251("Петров")}));
    EXPECT_EQ(lists.names, (NameList{toCp1251("Иван"), toCp1251("Пётр")}));
    EXPECT_EQ(lists.otchs, (NameList{toCp1251("Павлович"), toCp1251("Ильич")}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(encodings[i].read, encodings[i].detected.encoding);
    EXPECT_EQ(encodings[0].read, Encoding::windows1251);
    EXPECT_EQ(encodings[1].read, Encoding::utf8);
    EXPECT_EQ(encodings[2].read, Encoding::koi8r);

    // With Windows-1251 forced on all three files, names.txt is still detected as UTF-8 but is
    // read unconverted, so the mark stays at the front of its first entry.
    const auto forced = loadInputLists(dir.path(), lists, {Encoding::windows1251, Encoding::windows1251, Encoding::windows1251});
    EXPECT_EQ(forced[1].detected.encoding, Encoding::utf8);
    EXPECT_EQ(forced[1].read, Encoding::windows1251);
    EXPECT_EQ(lists.names.front(), "\xEF\xBB\xBFИван") << "the bytes as they stand";
}

TEST(LoadInputListsTest, WhatFollowsANulDoesNotDecideTheEncoding)
{
    TempDir dir;
    // Taking 16 bytes keeps the 12-byte UTF-8 name, CR LF, the NUL and a single 0xFF. That byte
    // could never be UTF-8, yet the file still reads as UTF-8 because detection looks only at the
    // text before the NUL.
    writeFile(dir.path() / "fams.txt", std::string("Иванов\r\n\0\xFF\xFF", 16));
    writeFile(dir.path() / "names.txt", "");
    writeFile(dir.path() / "otch.txt", "");
    InputLists lists;
    // Index 0 is fams.txt. Its entries stop at the NUL, leaving the single name, while the empty
    // names and otch files load without error.
    EXPECT_EQ(loadInputLists(dir.path(), lists)[0].read, Encoding::utf8);
    EXPECT_EQ(lists.fams, NameList{toCp1251("Иванов")});
}

// The error from names.txt carries the file's path, the encoding it was read as, and the line and
// character from the ConversionError.
TEST(LoadInputListsTest, AnUnconvertibleCharacterStopsTheLoadNamingFileLineAndCharacter)
{
    TempDir dir;
    writeFile(dir.path() / "fams.txt", "Иванов\r\n");
    writeFile(dir.path() / "names.txt", "Иван\r\nПётр\r\nЏǯорђе\r\n");
    writeFile(dir.path() / "otch.txt", "Павлович\r\n");
    InputLists lists;
    try {
        loadInputLists(dir.path(), lists);
        ADD_FAILURE() << "loaded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.what(), "Cannot read file \"" + (dir.path() / "names.txt").string()
                                    + "\" as UTF-8: line 3 holds \"ǯ\" (U+01EF), which has no Windows-1251 form");
    }
    // fams, read before names.txt, keeps its entries, while otchs, whose file comes after, stays
    // empty.
    EXPECT_EQ(lists.fams, NameList{toCp1251("Иванов")}) << "the lists before it stay";
    EXPECT_TRUE(lists.otchs.empty());
}

} // namespace
} // namespace morvane
