// The program's own conversions, held to the system's iconv; the strict UTF-8 decoder; telling
// the encoding of a list from its bytes.

#include "files/file_system.h"
#include "lists/list_loading.h"
#include "lists/list_encoding.h"
#include "tests/support/case_name.h"
#include "tests/support/cp1251.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

std::string byteText(int byte)
{
    return std::string(1, static_cast<char>(byte));
}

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

TEST(ConversionTableTest, EveryKoi8rByteIsTheSystemsCharacter)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string koi8r = byteText(byte);
        const std::optional<std::string> expected = tryConvertText("WINDOWS-1251", "KOI8-R", koi8r);
        if (expected) {
            EXPECT_EQ(toWindows1251(koi8r, Encoding::koi8r), *expected) << describe(koi8r);
            continue;
        }
        // No Windows-1251 form: the error names the character the system reads there.
        const std::string character = convertText("UTF-8", "KOI8-R", koi8r);
        try {
            toWindows1251(koi8r, Encoding::koi8r);
            ADD_FAILURE() << describe(koi8r) << "converted";
        } catch (const ConversionError& error) {
            EXPECT_TRUE(error.character().starts_with("\"" + character + "\" (U+")) << error.character();
        }
    }
}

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
        ConversionErrorCase{"Surrogate", "\xED\xA0\x80", Encoding::utf8, "line 1 holds the byte 0xED, which is not UTF-8"},
        ConversionErrorCase{"Koi8rBoxDrawing", "\xE9\xD7\xC1\xCE\n\x80", Encoding::koi8r,
                            "line 2 holds \"─\" (U+2500), which has no Windows-1251 form"}),
    CaseName());

TEST(ConversionTest, AByteOrderMarkIsDroppedOnlyFromUtf8)
{
    EXPECT_EQ(listToWindows1251("\xEF\xBB\xBFИван", Encoding::utf8), toCp1251("Иван"));
    EXPECT_EQ(listToWindows1251("\xEF\xBB\xBF\xC8\xE2", Encoding::windows1251), "\xEF\xBB\xBF\xC8\xE2");
    EXPECT_THROW(listToWindows1251("Иван\xEF\xBB\xBF", Encoding::utf8), ConversionError) << "only at the start";
}

TEST(EncodingNameTest, NamesInAnyCaseAndTheUsualAliases)
{
    const std::vector<std::pair<const char*, std::optional<Encoding>>> cases{
        {"windows-1251", Encoding::windows1251}, {"Windows-1251", Encoding::windows1251},
        {"CP1251", Encoding::windows1251},       {"windows1251", Encoding::windows1251},
        {"utf-8", Encoding::utf8},               {"UTF8", Encoding::utf8},
        {"koi8-r", Encoding::koi8r},             {"KOI8R", Encoding::koi8r},
        {"auto", std::nullopt},                  {"latin1", std::nullopt},
        {"utf-16", std::nullopt},                {"", std::nullopt},
        {"utf-8 ", std::nullopt},
    };
    for (const auto& [name, encoding] : cases)
        EXPECT_EQ(encodingNamed(name), encoding) << name;
}

struct DetectionCase {
    const char* name;
    std::vector<std::string> utf8Entries; // saved as `savedAs`; raw bytes where it is empty
    const char* savedAs;
    Encoding expected;
};

std::string listText(const DetectionCase& c)
{
    std::string text;
    for (const std::string& entry : c.utf8Entries)
        text += (*c.savedAs ? convertText(c.savedAs, "UTF-8", entry) : entry) + "\r\n";
    return text;
}

class DetectionTest : public testing::TestWithParam<DetectionCase> {};

TEST_P(DetectionTest, TellsTheEncodingFromTheBytes)
{
    EXPECT_EQ(detectEncoding(listText(GetParam())), GetParam().expected) << describe(listText(GetParam()));
}

const std::vector<std::string> kNames{"Иванов", "Петров", "Сидорова", "Кузнецов", "Ёлкин", "Щукин-Шуйский"};
const std::vector<std::string> kCapitals{"ИВАНОВ", "ПЕТРОВ", "СИДОРОВА", "КУЗНЕЦОВ", "ЁЛКИН"};
const std::vector<std::string> kSmall{"иванов", "петров", "сидорова", "кузнецов"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<std::string> repeated(const std::string& entry, std::size_t times)
{
    return std::vector<std::string>(times, entry);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DetectionTest,
    testing::Values(
        DetectionCase{"Empty", {}, "", Encoding::windows1251},
        DetectionCase{"PureAscii", {"Ivanov", "Petrov", "O'Brien"}, "", Encoding::windows1251},
        DetectionCase{"Windows1251Names", kNames, "WINDOWS-1251", Encoding::windows1251},
        DetectionCase{"Windows1251AllCapitals", kCapitals, "WINDOWS-1251", Encoding::windows1251},
        DetectionCase{"Windows1251AllSmall", kSmall, "WINDOWS-1251", Encoding::windows1251},
        DetectionCase{"Windows1251CapitalsAndNames", joined({kCapitals, kNames}), "WINDOWS-1251", Encoding::windows1251},
        DetectionCase{"Windows1251WithOneEntryOfSwappedCases", joined({kNames, {"иВАНОВ"}}), "WINDOWS-1251",
                      Encoding::windows1251},
        DetectionCase{"Windows1251StartingWithAByteOrderMark", {"\xEF\xBB\xBF\xC8\xE2\xE0\xED", "\xCF\xE5\xF2\xF0"}, "",
                      Encoding::windows1251},
        DetectionCase{"Utf8", kNames, "UTF-8", Encoding::utf8},
        DetectionCase{"Utf8WithAByteOrderMark", {"\xEF\xBB\xBFИванов", "Петров"}, "", Encoding::utf8},
        DetectionCase{"Utf8WithALoneInvalidByte", joined({kNames, {"Ив\xFFнов"}}), "", Encoding::windows1251},
        DetectionCase{"Koi8rNames", kNames, "KOI8-R", Encoding::koi8r},
        DetectionCase{"Koi8rWithAFewLatinEntries", joined({kNames, {"Smith", "O'Brien"}}), "KOI8-R", Encoding::koi8r},
        DetectionCase{"Koi8rWithSmallAndCapitalEntries", {"Иванов", "смирнов", "ПЕТРОВ", "Сидоров"}, "KOI8-R",
                      Encoding::koi8r},
        // The thresholds, from both sides: half of the counted entries are KOI8-R names ...
        DetectionCase{"Koi8rNamesHalfOfTheCounted", {"Иванов", "смирнов"}, "KOI8-R", Encoding::koi8r},
        DetectionCase{"Koi8rNamesLessThanHalfOfTheCounted", {"Иванов", "смирнов", "петров"}, "KOI8-R",
                      Encoding::windows1251},
        // ... and nine in ten of the names, of either code page.
        DetectionCase{"NineKoi8rNamesToOneWindows1251",
                      joined({repeated(convertText("KOI8-R", "UTF-8", "Иванов"), 9), {toCp1251("Петров")}}), "",
                      Encoding::koi8r},
        DetectionCase{"EightKoi8rNamesToOneWindows1251",
                      joined({repeated(convertText("KOI8-R", "UTF-8", "Иванов"), 8), {toCp1251("Петров")}}), "",
                      Encoding::windows1251}),
    CaseName());

TEST(DetectionTest, TheBundledSamplesInEachEncoding)
{
    for (const char* list : kListFileNames) {
        const std::string windows1251 = readFile(std::filesystem::path(MORVANE_SAMPLES) / list);
        const std::string utf8 = convertText("UTF-8", "WINDOWS-1251", windows1251);
        EXPECT_EQ(detectEncoding(windows1251), Encoding::windows1251) << list;
        EXPECT_EQ(detectEncoding(utf8), Encoding::utf8) << list;
        EXPECT_EQ(detectEncoding(convertText("KOI8-R", "UTF-8", utf8)), Encoding::koi8r) << list;
    }
}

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
        EXPECT_EQ(encodings[i].read, encodings[i].detected);
    EXPECT_EQ(encodings[0].read, Encoding::windows1251);
    EXPECT_EQ(encodings[1].read, Encoding::utf8);
    EXPECT_EQ(encodings[2].read, Encoding::koi8r);

    const auto forced = loadInputLists(dir.path(), lists, Encoding::windows1251);
    EXPECT_EQ(forced[1].detected, Encoding::utf8);
    EXPECT_EQ(forced[1].read, Encoding::windows1251);
    EXPECT_EQ(lists.names.front(), "\xEF\xBB\xBFИван") << "the bytes as they stand";
}

TEST(LoadInputListsTest, WhatFollowsANulDoesNotDecideTheEncoding)
{
    TempDir dir;
    writeFile(dir.path() / "fams.txt", std::string("Иванов\r\n\0\xFF\xFF", 16));
    writeFile(dir.path() / "names.txt", "");
    writeFile(dir.path() / "otch.txt", "");
    InputLists lists;
    EXPECT_EQ(loadInputLists(dir.path(), lists)[0].read, Encoding::utf8);
    EXPECT_EQ(lists.fams, NameList{toCp1251("Иванов")});
}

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
    EXPECT_EQ(lists.fams, NameList{toCp1251("Иванов")}) << "the lists before it stay";
    EXPECT_TRUE(lists.otchs.empty());
}

} // namespace
} // namespace morvane
