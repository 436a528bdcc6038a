// morvane-cli reading lists in their encodings, --encoding and --check.

#include "tests/support/case_name.h"
#include "tests/support/cli_runner.h"
#include "tests/support/cp1251.h"

#include <gtest/gtest.h>

#include <array>


namespace morvane {
namespace {

// Holds the three lists that every encoding case starts from, before any case change or
// conversion.
const std::filesystem::path kSmall = std::filesystem::path(MORVANE_FIXTURES) / "small";
// The order matters: the case test reads, converts and writes `texts[i]` under `kLists[i]`, so
// index i always names the same list.
const char* const kLists[] = {"fams.txt", "names.txt", "otch.txt"};

// One way of saving the lists. The runs from these files must match the runs from plain
// Windows-1251 files, byte for byte.
struct EncodingCase {
    const char* name;
    // Tested by its first character, so an empty string adds no option to the command line.
    const char* flag;     // the --encoding argument; none when empty
    // An iconv encoding name, passed to convertText as the target, with Windows-1251 as the
    // source.
    const char* iconvTo;  // how the lists are saved
    // Prepended to the converted bytes as they stand, so it must already be in the byte order of
    // `iconvTo`.
    const char* mark;     // the bytes before the text: a byte-order mark, or none
};

// The lists in one letter case, written as Windows-1251 bytes: capitals, small letters, Caps Lock.
std::string inCase(std::string windows1251, int letterCase)
{
    // Only bytes 0xC0 to 0xFF are touched, so Latin text, line ends and Ё/ё (0xA8/0xB8) stay as
    // they are.
    for (char& byte : windows1251) {
        const auto value = static_cast<unsigned char>(byte);
        // Capitals and small letters lie 0x20 apart. With letterCase 2, 0xC0 becomes 0xE0. With
        // letterCase 0, 0xE0 becomes 0xC0 and 0xC0 becomes 0xE0, so 0 swaps both ways, 1 makes all
        // capitals and 2 makes all small letters.
        const bool capital = value >= 0xC0 && value <= 0xDF;
        const bool small = value >= 0xE0;
        if (capital && letterCase != 1)
            byte = static_cast<char>(value + 0x20);
        else if (small && letterCase != 2)
            byte = static_cast<char>(value - 0x20);
    }
    // The argument was taken by value, so the caller's text is left alone and the changed copy is
    // returned.
    return windows1251;
}

class SameNamesInAnyEncodingTest : public testing::TestWithParam<EncodingCase> {};

// Each pass builds its own folders, so no out folder from an earlier pass can satisfy a later
// comparison.
TEST_P(SameNamesInAnyEncodingTest, GiveByteIdenticalPagesAndSummary)
{
    // As written, then in capitals, small letters and Caps Lock (0 to 3).
    for (int letterCase = -1; letterCase <= 2; ++letterCase) {
        TempDir scratch;
        TempDir original;
        std::array<std::string, 3> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i] = readFile(kSmall / kLists[i]);
            if (letterCase >= 0)
                texts[i] = inCase(texts[i], letterCase);
            writeFile(original.path() / kLists[i], texts[i]);
        }
        // The reference is the same texts as Windows-1251 bytes with no --encoding, read as the
        // program works natively. It must succeed before anything is compared against it.
        const CliResult expected = runCli("--dir " + original.path().string(), scratch);
        ASSERT_EQ(expected.status, 0);

        TempDir dir;
        // convertText throws when a character has no form in the target, so a case whose encoding
        // lacks some letter fails here rather than in the program.
        for (std::size_t i = 0; i < texts.size(); ++i)
            writeFile(dir.path() / kLists[i], GetParam().mark + convertText(GetParam().iconvTo, "WINDOWS-1251", texts[i]));
        // With flag "utf-8" this gives " --encoding utf-8"; with "" it adds nothing and the
        // encoding is left to detection.
        const std::string flag = *GetParam().flag ? std::string(" --encoding ") + GetParam().flag : "";
        const CliResult result = runCli("--dir " + dir.path().string() + flag, scratch);
        EXPECT_EQ(result.status, 0) << result.err;
        // Standard output carries the summary, so equal output means equal counts. The letter case
        // is printed so a failing pass can be told apart.
        EXPECT_EQ(result.out, expected.out) << letterCase;
        // The two sets of page names must match before any page is compared, so a missing page
        // fails here rather than being skipped by the loop below.
        ASSERT_EQ(fileNames(dir.path() / "out"), fileNames(original.path() / "out"));
        for (const std::string& page : fileNames(original.path() / "out"))
            EXPECT_EQ(readFile(dir.path() / "out" / page), readFile(original.path() / "out" / page)) << page << " " << letterCase;
    }
}

// The forced cases spell the names in several ways ("utf-8", "UTF8", "KOI8R", "ibm866", "cp1251").
// ForcedUtf16 saves big-endian with a mark, while ForcedUtf16Le has no mark, so the byte order
// comes from the flag alone.
INSTANTIATE_TEST_SUITE_P(
    Encodings, SameNamesInAnyEncodingTest,
    testing::Values(EncodingCase{"Windows1251", "", "WINDOWS-1251", ""}, EncodingCase{"Utf8", "", "UTF-8", ""},
                    EncodingCase{"Utf8WithMark", "", "UTF-8", "\xEF\xBB\xBF"}, EncodingCase{"Koi8r", "", "KOI8-R", ""},
                    EncodingCase{"Cp866", "", "CP866", ""},
                    EncodingCase{"Utf16LeWithMark", "", "UTF-16LE", "\xFF\xFE"},
                    EncodingCase{"Utf16BeWithMark", "", "UTF-16BE", "\xFE\xFF"},
                    EncodingCase{"Utf16LeWithoutMark", "", "UTF-16LE", ""},
                    EncodingCase{"Utf16BeWithoutMark", "", "UTF-16BE", ""},
                    EncodingCase{"ForcedUtf8", "utf-8", "UTF-8", ""},
                    EncodingCase{"ForcedUtf8WithMark", "UTF8", "UTF-8", "\xEF\xBB\xBF"},
                    EncodingCase{"ForcedKoi8r", "KOI8R", "KOI8-R", ""},
                    EncodingCase{"ForcedCp866", "ibm866", "CP866", ""},
                    EncodingCase{"ForcedUtf16", "utf-16", "UTF-16BE", "\xFE\xFF"},
                    EncodingCase{"ForcedUtf16Le", "utf-16le", "UTF-16LE", ""},
                    EncodingCase{"ForcedWindows1251", "cp1251", "WINDOWS-1251", ""},
                    EncodingCase{"AutoKoi8r", "Auto", "KOI8-R", ""}),
    CaseName());

// The first --encoding, with no file name, sets all three lists; each later one, given as
// name=encoding, overrides that one list. One surname, one name and one patronymic give exactly
// one match.
TEST(EncodingTest, EachListInAnEncodingOfItsOwnWhenForcedOneByOne)
{
    TempDir dir;
    TempDir scratch;
    writeFile(dir.path() / "fams.txt", toCp1251("Иванов\r\n"));
    writeFile(dir.path() / "names.txt", "\xFF\xFE" + convertText("UTF-16LE", "UTF-8", "Иван\r\n"));
    writeFile(dir.path() / "otch.txt", convertText("CP866", "UTF-8", "Павлович\r\n"));
    const std::string lists = "--dir " + dir.path().string() + " --no-lists ";
    // Windows-1251 covers fams.txt, while names.txt and otch.txt get their own encodings.
    const CliResult all = runCli(lists + "--encoding windows-1251 --encoding names.txt=utf-16 --encoding otch.txt=cp866", scratch);
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_NE(all.out.find("Найдено соответствий: 1\n"), std::string::npos) << all.out;
    // Left to detection, the same files give the same output, the marked UTF-16 and CP866 lists
    // included.
    EXPECT_EQ(runCli(lists, scratch).out, all.out) << "as detected";
    const CliResult one = runCli(lists + "--encoding utf-16le", scratch);
    // Status 1 here is the exit a list that cannot be read as asked gives, as in the later
    // failing-read tests.
    EXPECT_EQ(one.status, 1) << "one encoding for the three fails on the two that are not it";
}

// names.txt is UTF-8, taken straight from the source literal, but the global flag forces
// Windows-1251. otch.txt asks for detection on too little text. Both draw advice, and status 4 is
// what --check gives when it has findings.
TEST(EncodingTest, TheAdviceOfCheckWorksWhenFollowed)
{
    TempDir dir;
    TempDir scratch;
    writeFile(dir.path() / "fams.txt", toCp1251("Иванов\r\n"));
    writeFile(dir.path() / "names.txt", "Иван\r\n");
    // Two letters of KOI8-R: too few to tell it from Windows-1251.
    writeFile(dir.path() / "otch.txt", convertText("KOI8-R", "UTF-8", "Ия\r\n"));
    const std::string lists = "--dir " + dir.path().string();
    // otch.txt=auto overrides the global Windows-1251 for that one list only.
    const CliResult check = runCli(lists + " --encoding windows-1251 --encoding otch.txt=auto --check", scratch);
    EXPECT_EQ(check.status, 4);
    const std::string namesAdvice = "use --encoding names.txt=utf-8";
    const std::string otchAdvice = "use --encoding otch.txt=koi8-r";
    EXPECT_NE(check.out.find(namesAdvice), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("otch.txt: a close call: read as Windows-1251, though it may be KOI8-R; if the names look "
                             "wrong, " + otchAdvice + "\n"),
              std::string::npos)
        << check.out;

    // substr(6) drops "use --", so "use --encoding names.txt=utf-8" becomes "encoding
    // names.txt=utf-8". With " --" before it, the advice becomes a working option, as a user would
    // type it.
    const CliResult followed = runCli(lists + " --encoding windows-1251 --" + namesAdvice.substr(6) + " --"
                                          + otchAdvice.substr(6) + " --check", scratch);
    EXPECT_EQ(followed.status, 0) << followed.out << followed.err;
    // Once both pieces of advice are followed, --check has nothing left to advise.
    EXPECT_EQ(followed.out.find("use --encoding"), std::string::npos) << followed.out;
    // Only otch.txt is forced here. fams.txt and names.txt are detected, and the run must still
    // write the KOI8-R entry into the page as Windows-1251 bytes.
    const CliResult run = runCli(lists + " --" + otchAdvice.substr(6), scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readFile(dir.path() / "out" / "surs.htm").find(toCp1251("Ия")), std::string::npos);
}

TEST(EncodingTest, Windows1251IsTakenAsItStandsWhenForced)
{
    TempDir dir;
    TempDir scratch;
    // Forced to Windows-1251, the bytes FF FE are read as two letters rather than as a byte-order
    // mark.
    const std::string yaYu = "\xFF\xFE" + toCp1251("Иванов\r\n"); // яю, a UTF-16 mark's bytes
    writeFile(dir.path() / "fams.txt", yaYu);
    // A NUL as the very first byte: the expected summary reports no names at all.
    writeFile(dir.path() / "names.txt", std::string("\0Ivan\r\n", 7));
    writeFile(dir.path() / "otch.txt", toCp1251("Павлович\r\n"));
    const CliResult result = runCli("--dir " + dir.path().string() + " --encoding windows-1251", scratch);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Имён: 0\n"), std::string::npos) << "the text ends at its first NUL: " << result.out;
    EXPECT_NE(readFile(dir.path() / "out" / "fams.htm").find(toCp1251("яюИванов")), std::string::npos);
}

// fams.txt mixes Latin and Windows-1251 lines and is read silently. The other two are reported on
// standard error, in list order, one line each.
TEST(EncodingTest, SaysWhichFilesItReadsAsOtherThanWindows1251)
{
    TempDir dir;
    TempDir scratch;
    writeFile(dir.path() / "fams.txt", "Ivanov\r\n" + toCp1251("Иванов") + "\r\n");
    writeFile(dir.path() / "names.txt", "Иван\r\n");
    writeFile(dir.path() / "otch.txt", convertText("KOI8-R", "UTF-8", "Павлович\r\nИльич\r\n"));
    const CliResult result = runCli("--dir " + dir.path().string(), scratch);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "morvane-cli: " + (dir.path() / "names.txt").string() + " read as UTF-8\nmorvane-cli: "
                              + (dir.path() / "otch.txt").string() + " read as KOI8-R\n");
    // --quiet drops those notices and still runs.
    EXPECT_EQ(runCli("--dir " + dir.path().string() + " --quiet", scratch).err, "");

    // All three lists are now UTF-8, so forcing UTF-8 reads them all without notices.
    writeFile(dir.path() / "fams.txt", "Иванов\r\n");
    writeFile(dir.path() / "otch.txt", "Павлович\r\n");
    const CliResult forced = runCli("--dir " + dir.path().string() + " --encoding utf-8", scratch);
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.err, "") << "a choice the user made is not repeated back";
}

TEST(EncodingTest, ACharacterWithoutAWindows1251FormStopsEverything)
{
    TempDir dir;
    TempDir scratch;
    writeFile(dir.path() / "fams.txt", "Иванов\r\n");
    writeFile(dir.path() / "names.txt", "Иван\r\nПётр\r\nЏǯорђе\r\n");
    writeFile(dir.path() / "otch.txt", "Павлович\r\n");
    std::filesystem::create_directory(dir.path() / "out");
    writeFile(dir.path() / "out" / "index.html", "the run before");
    const CliResult result = runCli("--dir " + dir.path().string(), scratch);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // The message gives the file, the line, the character itself and its code point.
    EXPECT_EQ(result.err, "morvane-cli: Cannot read file \"" + (dir.path() / "names.txt").string()
                              + "\" as UTF-8: line 3 holds \"ǯ\" (U+01EF), which has no Windows-1251 form\n");
    EXPECT_EQ(fileNames(dir.path() / "out"), std::set<std::string>{"index.html"});
    EXPECT_EQ(readFile(dir.path() / "out" / "index.html"), "the run before");
}

TEST(EncodingTest, AFileForcedToUtf8ThatIsNotNamesItsFirstBadByte)
{
    TempDir dir;
    TempDir scratch;
    writeFile(dir.path() / "fams.txt", "Ivanov\r\n");
    writeFile(dir.path() / "names.txt", "Ivan\r\n");
    writeFile(dir.path() / "otch.txt", "Павлович\r\n" + toCp1251("Ильич") + "\r\n");
    const CliResult result = runCli("--dir " + dir.path().string() + " --encoding utf-8", scratch);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "morvane-cli: Cannot read file \"" + (dir.path() / "otch.txt").string()
                              + "\" as UTF-8: line 2 holds the byte 0xC8, which is not UTF-8\n");
}

// Each finding is reported with its list and line and counted by kind. Nine findings here, one of
// each kind but the last two, give status 4.
TEST(CheckTest, FindsWhatWouldScoreWronglyWithItsLine)
{
    TempDir dir;
    TempDir scratch;
    // The entries are, in order: a UTF-8 mark before a Windows-1251 entry, a Latin o inside a
    // Cyrillic name, a small ё, trailing spaces, an empty entry, an undefined byte, and a tab.
    writeListFile(dir.path() / "fams.txt", {"\xEF\xBB\xBF" + toCp1251("Иванов"), toCp1251("Петр") + "o" + toCp1251("в"),
                                            toCp1251("Сёмин"), toCp1251("Смирнов") + "  ", "",
                                            toCp1251("Ив") + "\x98" + toCp1251("ан"), toCp1251("Ив") + "\t" + toCp1251("ан")});
    writeListFile(dir.path() / "names.txt", {toCp1251("Анна"), toCp1251("Мария"), toCp1251("Анна")});
    // A UTF-8 entry in a Windows-1251 file: the file as a whole is no UTF-8.
    writeListFile(dir.path() / "otch.txt", {"Петрович", toCp1251("Ильич")});
    const std::string misread = convertText("UTF-8", "WINDOWS-1251", "Петрович"); // "РџРµС‚..."

    const CliResult result = runCli("--dir " + dir.path().string() + " --check", scratch);
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(result.out,
              "fams.txt: read as Windows-1251: no other encoding reads it\n"
              "fams.txt:1: п»їИванов: the bytes of a UTF-8 byte-order mark (EF BB BF) start a file read as "
              "Windows-1251: they are part of this entry\n"
              "fams.txt:2: Петрoв: Latin \"o\" among Cyrillic letters (it looks like Cyrillic \"о\") scores 0\n"
              "fams.txt:3: Сёмин: small \"ё\" scores 0 under every method while \"Ё\" scores: write \"Ё\" or \"е\"\n"
              "fams.txt:4: Смирнов  : trailing spaces\n"
              "fams.txt:5: : empty entry\n"
              "fams.txt:6: Ив\uFFFDан: the byte 0x98 has no character in Windows-1251\n"
              "fams.txt:7: Ив\tан: control character 0x09\n"
              "names.txt: read as Windows-1251, sure by how its letters read (the next likeliest: KOI8-R)\n"
              "names.txt:3: Анна: duplicate of line 1\n"
              "otch.txt: read as Windows-1251: no other encoding reads it\n"
              "otch.txt:1: " + misread + ": looks like UTF-8 read as Windows-1251, in a file that is no UTF-8 as a whole: "
              "write it again in the file's own encoding\n"
              "Findings: 9 (Latin letters 1, small ё 1, undefined bytes 1, control characters 1, byte-order marks 1, "
              "UTF-8 as Windows-1251 1, spaces at an end 1, empty entries 1, duplicates 1, encodings overridden 0, "
              "close calls 0)\n");
}

// Detecting a list as UTF-8 or KOI8-R is reported on standard output but counts as no finding, so
// the status stays 0.
TEST(CheckTest, SaysWhichListsItReadsAsOtherThanWindows1251)
{
    TempDir dir;
    TempDir scratch;
    writeListFile(dir.path() / "fams.txt", {toCp1251("Иванов")});
    writeListFile(dir.path() / "names.txt", {"Иван", "Анна"});
    writeFile(dir.path() / "otch.txt", convertText("KOI8-R", "UTF-8", "Павлович\r\nИльич\r\n"));
    const CliResult result = runCli("--dir " + dir.path().string() + " --check", scratch);
    EXPECT_EQ(result.status, 0) << "reading a list as what it is is no finding";
    EXPECT_EQ(result.out, "fams.txt: read as Windows-1251, sure by how its letters read (the next likeliest: KOI8-R)\n"
                          "names.txt: read as UTF-8, sure by how its letters read (the next likeliest: Windows-1251)\n"
                          "otch.txt: read as KOI8-R, sure by how its letters read (the next likeliest: Windows-1251)\n"
                          "Findings: 0 (Latin letters 0, small ё 0, undefined bytes 0, control characters 0, "
                          "byte-order marks 0, UTF-8 as Windows-1251 0, spaces at an end 0, empty entries 0, "
                          "duplicates 0, encodings overridden 0, close calls 0)\n");
    // Unlike a plain run, which writes "read as" notices on standard error, --check puts them in
    // its report and leaves standard error empty.
    EXPECT_EQ(result.err, "");
}

// Forcing Windows-1251 on lists that look otherwise counts one "encodings overridden" per such
// list (two). The UTF-8 entry in names.txt adds one more finding with its advice, making three.
TEST(CheckTest, FindsAListForcedToWindows1251ThatLooksLikeAnotherEncoding)
{
    TempDir dir;
    TempDir scratch;
    writeListFile(dir.path() / "fams.txt", {toCp1251("Иванов")});
    writeListFile(dir.path() / "names.txt", {"Анна"});
    writeFile(dir.path() / "otch.txt", convertText("KOI8-R", "UTF-8", "Павлович\r\n"));
    const CliResult result = runCli("--dir " + dir.path().string() + " --check --encoding windows-1251", scratch);
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(result.out,
              "fams.txt: read as Windows-1251, as --encoding asked\n"
              "names.txt: read as Windows-1251, as --encoding asked\n"
              "names.txt: looks like UTF-8 but was read as Windows-1251, as --encoding asked\n"
              "names.txt:1: " + convertText("UTF-8", "WINDOWS-1251", "Анна")
                  + ": looks like UTF-8 read as Windows-1251: use --encoding names.txt=utf-8\n"
              "otch.txt: read as Windows-1251, as --encoding asked\n"
              "otch.txt: looks like KOI8-R but was read as Windows-1251, as --encoding asked\n"
              "Findings: 3 (Latin letters 0, small ё 0, undefined bytes 0, control characters 0, "
              "byte-order marks 0, UTF-8 as Windows-1251 1, spaces at an end 0, empty entries 0, "
              "duplicates 0, encodings overridden 2, close calls 0)\n");
}

// The bundled samples must pass --check with zero findings, and since a check writes no pages, no
// out folder appears beside them.
TEST(CheckTest, FindsNothingInTheBundledSamples)
{
    TempDir scratch;
    const CliResult result = runCli(std::string("--dir ") + MORVANE_SAMPLES + " --check", scratch);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("\nFindings: 0 ("), std::string::npos) << result.out;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(MORVANE_SAMPLES) / "out")) << "a check writes nothing";
}

} // namespace
} // namespace morvane
