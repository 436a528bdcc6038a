/*
 * Tests how list text is split into entries and how the three list files are loaded from a
 * directory. Parameterised cases give splitEntries text with each kind of line break, empty
 * entries, kept spaces, a kept byte-order mark and embedded NULs, and compare the resulting
 * NameList exactly. The loading tests write files into a TempDir and call loadInputLists or
 * loadListFile. They then check the lists that result and, when a FileError is thrown, its full
 * message. The readListFile tests check that a file larger than the given limit is refused with
 * its size in the message, even when a NUL would have ended its text early.
 */
#include "files/file_system.h"
#include "lists/list_loading.h"
#include "tests/support/case_name.h"
#include "tests/support/cp1251.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace morvane {
namespace {

// One splitEntries case: the name CaseName prints, the raw bytes, and the exact entries expected,
// empty ones included.
struct SplitCase {
    const char* name;
    std::string text;
    NameList entries;
};

class SplitEntriesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitEntriesTest, GivesTheEntriesUnchanged)
{
    EXPECT_EQ(splitEntries(GetParam().text), GetParam().entries);
}

// Cyrillic names as Windows-1251 bytes, so the split cases run over bytes above 0x7F and not only
// over ASCII.
const std::string kIvanov = toCp1251("Иванов");
const std::string kPetrov = toCp1251("Петров");

// In these cases CR LF, a lone LF and a lone CR each end one entry. LF followed by CR counts as
// two breaks, so an empty entry lies between them. A final break adds no trailing empty entry, and
// the first NUL ends the whole text even in the middle of an entry.
INSTANTIATE_TEST_SUITE_P(
    LineBreaks, SplitEntriesTest,
    testing::Values(
        SplitCase{"CrLf", kIvanov + "\r\n" + kPetrov + "\r\n", {kIvanov, kPetrov}},
        SplitCase{"LoneLf", kIvanov + "\n" + kPetrov + "\n", {kIvanov, kPetrov}},
        SplitCase{"LoneCr", kIvanov + "\r" + kPetrov + "\r", {kIvanov, kPetrov}},
        SplitCase{"NoFinalBreak", kIvanov + "\r\n" + kPetrov, {kIvanov, kPetrov}},
        SplitCase{"EmptyMiddleEntry", kIvanov + "\r\n\r\n" + kPetrov, {kIvanov, "", kPetrov}},
        SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
        SplitCase{"TrailingSpacesKept", kIvanov + "  \r\n", {kIvanov + "  "}},
        SplitCase{"ByteOrderMarkKept", "\xEF\xBB\xBF" + kIvanov + "\r\n", {"\xEF\xBB\xBF" + kIvanov}},
        SplitCase{"TextEndsAtNul", kIvanov + "\r\n" + std::string("\0", 1) + kPetrov + "\r\n", {kIvanov}},
        SplitCase{"NulInsideAnEntry", "ab" + std::string("\0", 1) + "cd", {"ab"}},
        SplitCase{"EmptyText", "", {}},
        SplitCase{"OnlyABreak", "\r\n", {""}}),
    CaseName());

TEST(LoadInputListsTest, LoadsTheThreeFilesOfTheProgramDirectory)
{
    TempDir dir;
    writeFile(dir.path() / "fams.txt", "a\r\nb\r\nc\r\n");
    writeFile(dir.path() / "names.txt", "a\nb\nc\nd");
    writeFile(dir.path() / "otch.txt", "1\r2\r3\r4\r5\r");

    InputLists lists;
    loadInputLists(dir.path(), lists);
    EXPECT_EQ(lists.fams, (NameList{"a", "b", "c"}));
    EXPECT_EQ(lists.names.size(), 4u);
    EXPECT_EQ(lists.otchs.size(), 5u);
}

// names.txt is absent while otch.txt exists. The message joins the path and the system's reason.
// fams holds the new file's entries, while names and otchs both end empty instead of keeping
// "old", including otchs, whose file is never read.
TEST(LoadInputListsTest, StopsAtTheFirstMissingFileAndKeepsWhatWasLoaded)
{
    TempDir dir;
    writeFile(dir.path() / "fams.txt", "a\r\nb\r\n");
    writeFile(dir.path() / "otch.txt", "x\r\n");

    // Each list starts with one stale entry, so the test can see which lists were replaced and
    // which were emptied.
    InputLists lists{{"old"}, {"old"}, {"old"}};
    try {
        loadInputLists(dir.path(), lists);
        FAIL() << "a missing names.txt must raise";
    } catch (const FileError& error) {
        const std::string expected = "Cannot open file \"" + (dir.path() / "names.txt").string()
                                     + "\". " + MORVANE_SYSTEM_REASON("No such file or directory", ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(error.what(), expected);
    }
    EXPECT_EQ(lists.fams, (NameList{"a", "b"}));
    EXPECT_TRUE(lists.names.empty());
    EXPECT_TRUE(lists.otchs.empty()) << "files after the missing one are not loaded";
}

// A directory bearing a list's name is reported as an open error by loadListFile, and the reason
// is given as the plain text "Is a directory".
TEST(LoadInputListsTest, ADirectoryInPlaceOfAListIsAnOpenError)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "fams.txt");
    try {
        loadListFile(dir.path() / "fams.txt");
        FAIL() << "a directory must raise";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file \"" + (dir.path() / "fams.txt").string() + "\". Is a directory");
    }
}

// The limit is inclusive: a 200000-byte file passes a limit of 200000 and is refused at 199999,
// and the message gives both numbers.
TEST(ReadListFileTest, StopsAtTheSizeLimitWithTheFilesSize)
{
    TempDir dir;
    const std::filesystem::path list = dir.path() / "fams.txt";
    writeFile(list, std::string(200'000, 'x'));
    EXPECT_EQ(readListFile(list, 200'000).size(), 200'000u) << "a list of the limit's size is read";
    try {
        readListFile(list, 199'999);
        FAIL() << "a list past the limit must raise";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read file \"" + list.string()
                                                 + "\". It is 200000 bytes long, more than the 199999 a list may hold");
    }
    // Its text ends at a NUL: what follows is never read, and within the limit it is no error.
    writeFile(list, "ab\r\n" + std::string(1, '\0') + std::string(300'000, 'x'));
    // The file is 4 + 1 + 300000 = 300005 bytes, so a limit of 300005 passes and only the text
    // before the NUL is returned.
    EXPECT_EQ(readListFile(list, 300'005), "ab\r\n");
    // Past the limit, the file is refused from its size before it is read, NUL or not.
    try {
        // Against a limit of 1000 the size check comes before any reading, so the NUL that
        // shortened the text above does not let this file through.
        readListFile(list, 1000);
        FAIL() << "a list past the limit must raise";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read file \"" + list.string()
                                                 + "\". It is 300005 bytes long, more than the 1000 a list may hold");
    }
}

#ifndef _WIN32
// A file far past the limit that holds nothing on disk: were it read, it would take the limit in
// memory and time before it was refused; its size alone refuses it, whatever its bytes (here all NUL).
TEST(ReadListFileTest, ASparseFileOverTheLimitIsRefusedFromItsSize)
{
    TempDir dir;
    const std::filesystem::path list = dir.path() / "fams.txt";
    writeFile(list, "");
    // resize_file grows the empty file to four times kListSizeLimit without writing any data, so
    // the size is large while every byte reads as zero.
    std::filesystem::resize_file(list, kListSizeLimit * 4);
    // The file is read both with no forced encoding and with UTF-16 LE forced, and each must give
    // the same size error.
    for (const std::optional<Encoding> forced : {std::optional<Encoding>(), std::optional(Encoding::utf16le)}) {
        try {
            readListFile(list, kListSizeLimit, forced);
            FAIL() << "a list past the limit must raise";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot read file \"" + list.string() + "\". It is "
                                                     + std::to_string(kListSizeLimit * 4) + " bytes long, more than the "
                                                     + std::to_string(kListSizeLimit) + " a list may hold");
        }
    }
}
#endif

} // namespace
} // namespace morvane
