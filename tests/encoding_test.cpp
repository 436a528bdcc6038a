// morvane-cli --encoding and --check.

#include "tests/case_name.h"
#include "tests/cli_runner.h"
#include "tests/cp1251.h"

#include <gtest/gtest.h>


namespace morvane {
namespace {

const std::filesystem::path kSmall = std::filesystem::path(MORVANE_FIXTURES) / "small";
const char* const kLists[] = {"fams.txt", "names.txt", "otch.txt"};

struct EncodingCase {
    const char* name;
    const char* flag;     // the --encoding argument
    const char* iconvTo;  // how the lists are saved
    bool byteOrderMark;
};

class SameNamesInAnyEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(SameNamesInAnyEncodingTest, GiveByteIdenticalPagesAndSummary)
{
    TempDir scratch;
    TempDir original;
    copyListFiles(kSmall, original.path());
    const CliResult expected = runCli("--dir " + original.path().string(), scratch);
    ASSERT_EQ(expected.status, 0);

    TempDir dir;
    for (const char* list : kLists) {
        const std::string text = convertText(GetParam().iconvTo, "WINDOWS-1251", readFile(kSmall / list));
        writeFile(dir.path() / list, (GetParam().byteOrderMark ? "\xEF\xBB\xBF" : "") + text);
    }
    const CliResult result = runCli("--dir " + dir.path().string() + " --encoding " + GetParam().flag, scratch);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected.out);
    ASSERT_EQ(fileNames(dir.path() / "out"), fileNames(original.path() / "out"));
    for (const std::string& page : fileNames(original.path() / "out"))
        EXPECT_EQ(readFile(dir.path() / "out" / page), readFile(original.path() / "out" / page)) << page;
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, SameNamesInAnyEncodingTest,
    testing::Values(EncodingCase{"Utf8", "utf-8", "UTF-8", false}, EncodingCase{"Utf8WithMark", "utf-8", "UTF-8", true},
                    EncodingCase{"Koi8r", "koi8-r", "KOI8-R", false},
                    EncodingCase{"Windows1251", "windows-1251", "WINDOWS-1251", false},
                    EncodingCase{"AutoUtf8", "auto", "UTF-8", false},
                    EncodingCase{"AutoUtf8WithMark", "auto", "UTF-8", true},
                    EncodingCase{"AutoWindows1251", "auto", "WINDOWS-1251", false}),
    CaseName());

TEST(EncodingTest, AutoSaysWhatItTookForEachFileBeyondAscii)
{
    TempDir dir;
    TempDir scratch;
    writeFile(dir.path() / "fams.txt", "Ivanov\r\n");
    writeFile(dir.path() / "names.txt", "Иван\r\n");
    writeFile(dir.path() / "otch.txt", toCp1251("Павлович") + "\r\n");
    const CliResult result = runCli("--dir " + dir.path().string() + " --encoding auto", scratch);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "morvane-cli: names.txt read as UTF-8\nmorvane-cli: otch.txt read as Windows-1251\n");
}

TEST(EncodingTest, ACharacterWithoutAWindows1251FormStopsEverything)
{
    TempDir dir;
    TempDir scratch;
    writeFile(dir.path() / "fams.txt", "Иванов\r\n");
    writeFile(dir.path() / "names.txt", "Иван\r\nПётр\r\nЏǯорђе\r\n");
    writeFile(dir.path() / "otch.txt", "Павлович\r\n");
    const CliResult result = runCli("--dir " + dir.path().string() + " --encoding utf-8", scratch);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "morvane-cli: Cannot read file \"" + (dir.path() / "names.txt").string()
                              + "\" as UTF-8: line 3 holds \"ǯ\" (U+01EF), which has no Windows-1251 form\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
}

TEST(CheckTest, FindsWhatWouldScoreWronglyWithItsLine)
{
    TempDir dir;
    TempDir scratch;
    writeListFile(dir.path() / "fams.txt", {"\xEF\xBB\xBF" + toCp1251("Иванов"), toCp1251("Петр") + "o" + toCp1251("в"),
                                            toCp1251("Сёмин"), toCp1251("Смирнов") + "  ", "",
                                            toCp1251("Ив") + "\x98" + toCp1251("ан"), toCp1251("Ив") + "\t" + toCp1251("ан")});
    writeListFile(dir.path() / "names.txt", {toCp1251("Анна"), toCp1251("Мария"), toCp1251("Анна")});
    writeListFile(dir.path() / "otch.txt", {"Петрович"}); // UTF-8 bytes, read as Windows-1251
    const std::string misread = convertText("UTF-8", "WINDOWS-1251", "Петрович"); // "РџРµС‚..."

    const CliResult result = runCli("--dir " + dir.path().string() + " --check", scratch);
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(result.out,
              "fams.txt:1: п»їИванов: a byte-order mark (EF BB BF) starts the file and is part of this "
              "entry: use --encoding utf-8\n"
              "fams.txt:2: Петрoв: Latin \"o\" among Cyrillic letters (it looks like Cyrillic \"о\") scores 0\n"
              "fams.txt:3: Сёмин: small \"ё\" scores 0 under every method while \"Ё\" scores: write \"Ё\" or \"е\"\n"
              "fams.txt:4: Смирнов  : trailing spaces\n"
              "fams.txt:5: : empty entry\n"
              "fams.txt:6: Ив\uFFFDан: the byte 0x98 has no character in Windows-1251\n"
              "fams.txt:7: Ив\tан: control character 0x09\n"
              "names.txt:3: Анна: duplicate of line 1\n"
              "otch.txt:1: " + misread + ": looks like UTF-8 read as Windows-1251: use --encoding utf-8\n"
              "Findings: 9 (Latin letters 1, small ё 1, undefined bytes 1, control characters 1, byte-order marks 1, "
              "UTF-8 as Windows-1251 1, spaces at an end 1, empty entries 1, duplicates 1)\n");
}

TEST(CheckTest, FindsNothingInTheBundledSamples)
{
    TempDir scratch;
    const CliResult result = runCli(std::string("--dir ") + MORVANE_SAMPLES + " --check", scratch);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(result.out.starts_with("Findings: 0 (")) << result.out;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(MORVANE_SAMPLES) / "out")) << "a check writes nothing";
}

} // namespace
} // namespace morvane
