// How pages reach the disk: replacements that take their name only when whole, letter pages
// that are created new and written only as the file they were, at most a few of them open.

#include "report/letter_pages.h"
#include "files/text_file.h"
#include "tests/support/case_name.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvane {
namespace {

namespace fs = std::filesystem;

/// One match in a pair of its own, its first byte the pair's prefix.
void addMatch(MatchWriter& writer, std::string_view combination, Method method)
{
    const std::string_view prefix = combination.substr(0, 1);
    writer.beginPair(prefix, sumsOf(prefix), foldLetter(static_cast<unsigned char>(prefix.front())));
    writer.add(combination.substr(1), method, {1, 1, 1});
}

std::size_t openDescriptors()
{
#ifdef _WIN32
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    return handles;
#else
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
#endif
}

// A folder renamed while it is held, another put in its place: what is made, replaced and deleted
// through it stays in the folder that was opened. Windows does not let a held folder be renamed.
TEST(FolderTest, ItsFilesStayInTheFolderThatWasOpenedWhateverIsRenamedMeanwhile)
{
    TempDir dir;
    const fs::path out = dir.path() / "out";
    const Folder folder = Folder::create(out);
    writeFile(out / "old.html", "old");
    std::error_code renamed;
    fs::rename(out, dir.path() / "moved", renamed);
#ifdef _WIN32
    ASSERT_TRUE(renamed) << "a held folder was renamed";
    const fs::path opened = out;
#else
    ASSERT_FALSE(renamed) << renamed.message();
    fs::create_directory(out);
    writeFile(out / "old.html", "someone else's");
    const fs::path opened = dir.path() / "moved";
#endif
    OpenFile page = folder.createNew("page.html");
    page.write("page");
    page.close();
    TextFile index(folder, "index.html", TextFile::Mode::replace);
    index.writeLine("index");
    index.close();
    folder.removeFile("old.html");

    EXPECT_EQ(fileNames(opened), (std::set<std::string>{"index.html", "page.html"}));
    EXPECT_EQ(readFile(opened / "page.html"), "page");
    EXPECT_EQ(readFile(opened / "index.html"), "index\r\n");
    if (opened != out) {
        EXPECT_EQ(fileNames(out), std::set<std::string>{"old.html"}) << "the folder put in its place is left alone";
    }
}

TEST(TextFileTest, AClosedFileCannotBeWrittenOrClosedAgain)
{
    TempDir dir;
    const Folder folder = Folder::create(dir.path());
    TextFile file(folder, "page.html", TextFile::Mode::create);
    file.writeLine("one");
    file.close();
    EXPECT_THROW(file.writeLine("two"), std::logic_error);
    EXPECT_THROW(file.flush(), std::logic_error);
    EXPECT_THROW(file.close(), std::logic_error);
    EXPECT_EQ(readFile(dir.path() / "page.html"), "one\r\n");
}

TEST(TextFileTest, ANewFileIsNeverOpenedThroughAnExistingName)
{
    MORVANE_SKIP_ON_WINDOWS("symbolic links for every user");
    TempDir dir;
    writeFile(dir.path() / "victim", "kept");
    fs::create_symlink(dir.path() / "victim", dir.path() / "page.html");
    const Folder folder = Folder::create(dir.path());
    try {
        TextFile file(folder, "page.html", TextFile::Mode::create);
        ADD_FAILURE() << "a link at the name is followed";
    } catch (const FileError& error) {
        EXPECT_EQ(error.what(), "Cannot create file \"" + (dir.path() / "page.html").string() + "\". File exists");
    }
    EXPECT_EQ(readFile(dir.path() / "victim"), "kept");
}

TEST(TextFileTest, AReplacementTakesTheNameOnlyWhenItIsWhole)
{
    TempDir dir;
    const fs::path page = dir.path() / "fams.htm";
    writeFile(page, "old");
    const Folder folder = Folder::create(dir.path());
    {
        TextFile unfinished(folder, "fams.htm", TextFile::Mode::replace);
        unfinished.writeLine("new");
        unfinished.flush();
        EXPECT_EQ(readFile(page), "old") << "the old page stays readable while the new one is written";
    } // an error ends it before it is closed
    EXPECT_EQ(readFile(page), "old");
    EXPECT_EQ(fileNames(dir.path()), std::set<std::string>{"fams.htm"}) << "no temporary file is left";

    TextFile replacement(folder, "fams.htm", TextFile::Mode::replace);
    replacement.writeLine("new");
    replacement.close();
    EXPECT_EQ(readFile(page), "new\r\n");
    EXPECT_EQ(fileNames(dir.path()), std::set<std::string>{"fams.htm"});
}

// Matches for more letters than may be open at once, their letters taking turns, as a
// surname list in no order gives them.
TEST(LetterPagesTest, ManyLettersTakingTurnsKeepFewFilesOpenAndLoseNoLine)
{
    TempDir dir;
    const int letters = 3 * LetterPages::kOpenPages;
    std::vector<std::string> expected(256);
    const Folder folder = Folder::create(dir.path());
    const std::size_t before = openDescriptors();
    std::size_t mostOpen = 0;
    {
        LetterPages pages(folder);
        for (int round = 0; round < 5; ++round) {
            for (int letter = 0; letter < letters; ++letter) {
                const std::string combination = std::string(1, static_cast<char>('!' + letter)) + " x y" + std::to_string(round);
                const auto code = static_cast<unsigned char>(combination.front());
                if (round == 0)
                    appendPageHead(expected[code], code);
                appendMatchLine(expected[code], combination, Method::v2);
                addMatch(pages, combination, Method::v2);
                if (letter % 7 == 0)
                    pages.flush();
                mostOpen = std::max(mostOpen, openDescriptors() - before);
            }
        }
        pages.close();
    }
    EXPECT_LE(mostOpen, static_cast<std::size_t>(LetterPages::kOpenPages));
    EXPECT_EQ(openDescriptors(), before);
    for (int letter = 0; letter < letters; ++letter) {
        const auto code = static_cast<std::size_t>('!' + letter);
        EXPECT_EQ(readFile(dir.path() / letterFileName(code)), expected[code] + "</body></html>\r\n") << code;
    }
}

struct Swap {
    const char* name;
    /// Puts something else at the page's name while the run has it closed.
    void (*swap)(const fs::path& page, const fs::path& victim);
    const char* reason;
};

void PrintTo(const Swap& swap, std::ostream* out)
{
    *out << swap.name;
}

class SwappedPageTest : public testing::TestWithParam<Swap> {};

TEST_P(SwappedPageTest, IsAnErrorAndTheOtherFileIsLeftAlone)
{
    if (GetParam().name == std::string_view("Symlink"))
        MORVANE_SKIP_ON_WINDOWS("symbolic links for every user");
    TempDir dir;
    TempDir elsewhere;
    const fs::path victim = elsewhere.path() / "victim";
    writeFile(victim, "kept");
    const Folder folder = Folder::create(dir.path());
    LetterPages pages(folder);
    addMatch(pages, "! x y", Method::v1);
    pages.flush();
    // As many other letters as may be open: the first page is closed to make room.
    for (int letter = 1; letter <= LetterPages::kOpenPages; ++letter) {
        addMatch(pages, std::string(1, static_cast<char>('!' + letter)) + " x y", Method::v1);
        pages.flush();
    }
    const fs::path page = dir.path() / letterFileName('!');
    GetParam().swap(page, victim);
    addMatch(pages, "! x z", Method::v1);
    try {
        pages.flush();
        ADD_FAILURE() << "the page is written through whatever took its name";
    } catch (const FileError& error) {
        EXPECT_EQ(error.what(), "Cannot open file \"" + page.string() + "\". " + GetParam().reason);
    }
    EXPECT_EQ(readFile(victim), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SwappedPageTest,
    testing::Values(Swap{"Symlink",
                         [](const fs::path& page, const fs::path& victim) {
                             fs::remove(page);
                             fs::create_symlink(victim, page);
                         },
                         "Too many levels of symbolic links"},
                    Swap{"HardLink",
                         [](const fs::path& page, const fs::path& victim) {
                             fs::remove(page);
                             fs::create_hard_link(victim, page);
                         },
                         "It was replaced by another file during the run"},
                    Swap{"AnotherFile",
                         [](const fs::path& page, const fs::path&) {
                             writeFile(page.string() + ".other", "another");
                             fs::rename(page.string() + ".other", page);
                         },
                         "It was replaced by another file during the run"}),
    CaseName());

} // namespace
} // namespace morvane
