#include "lists/list_loading.h"
#include "report/cp1251_literal.h"
#include "tests/reference/reference_search.h"
#include "report/html.h"
#include "report/run_report.h"
#include "run/search_run.h"
#include "tests/support/cp1251.h"
#include "tests/support/recording_window.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

namespace morvane {
namespace {

TEST(Cp1251LiteralTest, GivesTheSameBytesAsTheSystemConverter)
{
    constexpr auto alphabet = cp1251("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    EXPECT_EQ(alphabet.view(), toCp1251("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдеёжзийклмнопрстуфхцчшщъыьэюя"));
    constexpr auto mixed = cp1251("<h2>Поиск слов = 666</h2>");
    EXPECT_EQ(mixed.view(), toCp1251("<h2>Поиск слов = 666</h2>"));
    static_assert(cp1251("Ёё").view() == "\xA8\xB8");
}

TEST(HtmlEscapeTest, OnlyTheFourMarkupBytesChange)
{
    std::string out = "kept ";
    appendHtmlEscaped(out, "<script>\"a\" & b</script> ../x/\xC0\xFF");
    EXPECT_EQ(out, "kept &lt;script&gt;&quot;a&quot; &amp; b&lt;/script&gt; ../x/\xC0\xFF");
}

TEST(ListPagesTest, AskBetweenPiecesOfTheirWritingAndKeepTheirBytes)
{
    // Many surnames, and one first name far longer than a piece: each asks between its pieces.
    const NameList fams(1000, toCp1251("Иванов"));
    const NameList names(1, std::string(100'000, '<'));
    const NameList otchs(1, toCp1251("Павлович"));
    TempDir asked, unasked;
    int asks = 0;
    const Folder askedFolder = Folder::create(asked.path());
    const Folder unaskedFolder = Folder::create(unasked.path());
    RunReport(askedFolder, fams, names, otchs, kMatchTarget, [&] { ++asks; }).finish({});
    RunReport(unaskedFolder, fams, names, otchs).finish({});

    EXPECT_GE(asks, 1000 / 256 + 100'000 / (1 << 14)) << "once every 256 entries and every 16 KB of an entry";
    for (const char* page : {"fams.htm", "names.htm", "surs.htm"})
        EXPECT_EQ(readFile(asked.path() / page), readFile(unasked.path() / page)) << page;
}

// Three short lists with matches under all three methods, a surname in small letters, one
// starting with "<" and an empty one. The expected pages were written by hand from the page
// format and the letter table, not saved from a run.
class PagesTest : public testing::Test {
protected:
    PagesTest()
    {
        copyListFiles(m_fixture, dir.path());
        loadInputLists(dir.path(), lists);
    }

    void runWithLists(bool on)
    {
        RecordingWindow window;
        SearchRun(window).run(lists, dir.path(), {.matchPages = on, .exportFile = {}});
    }

    /// The pages of `names` byte for byte; beside them only the method pages and the lock file.
    void expectPages(const std::set<std::string>& names)
    {
        std::set<std::string> all = names;
        all.insert(kMethodPages.begin(), kMethodPages.end());
        all.insert(".morvane.lock");
        EXPECT_EQ(fileNames(dir.path() / "out"), all);
        for (const std::string& name : names)
            EXPECT_EQ(readFile(dir.path() / "out" / name), readFile(m_fixture / "expected" / name)) << name;
    }

    static constexpr std::array<const char*, 3> kMethodPages{"v1_d.htm", "v2_d.htm", "v3_d.htm"};

    const std::filesystem::path m_fixture = std::filesystem::path(MORVANE_FIXTURES) / "small";
    TempDir dir;
    InputLists lists;
};

const std::set<std::string> kReportPages{"index.html", "fams.htm", "names.htm", "surs.htm"};

TEST_F(PagesTest, ListsOnWritesEveryPageByteForByte)
{
    runWithLists(true);
    std::set<std::string> pages = kReportPages;
    pages.insert({"fam_nam_sur_32.html", "fam_nam_sur_60.html", "fam_nam_sur_200.html", "fam_nam_sur_209.html"});
    expectPages(pages);
}

TEST_F(PagesTest, ListsOffWritesTheReportAndRemovesTheLetterPagesOfTheRunBefore)
{
    runWithLists(true);
    runWithLists(false);
    expectPages(kReportPages);
}

// Another target: every page as the plain run writes it for that target, and the list pages as
// the hand-written ones with the target where they say 666.
class TargetPagesTest : public PagesTest, public testing::WithParamInterface<int> {};

TEST_P(TargetPagesTest, EveryPageIsThatOfThePlainRunAndTheListPagesChangeOnlyTheirTitle)
{
    const int target = GetParam();
    for (const bool listsOn : {true, false}) {
        RecordingWindow window;
        SearchRun run(window);
        run.run(lists, dir.path(), {.target = target, .matchPages = listsOn, .exportFile = {}});
        TempDir referenceDir;
        const std::int64_t matches = referenceRun(lists, referenceDir.path(), listsOn, target);
        EXPECT_GT(matches, 0) << "the target is one that the small lists reach";
        EXPECT_EQ(run.counts().total, matches);

        std::set<std::string> expected = fileNames(referenceDir.path() / "out");
        expected.insert(".morvane.lock");
        EXPECT_EQ(fileNames(dir.path() / "out"), expected) << "lists on: " << listsOn;
        for (const std::string& name : fileNames(referenceDir.path() / "out"))
            EXPECT_EQ(readFile(dir.path() / "out" / name), readFile(referenceDir.path() / "out" / name)) << name;
        for (const char* name : {"fams.htm", "names.htm", "surs.htm"}) {
            std::string page = readFile(m_fixture / "expected" / name);
            page.replace(page.find("<title>666</title>"), 18, "<title>" + std::to_string(target) + "</title>");
            EXPECT_EQ(readFile(dir.path() / "out" / name), page) << name;
        }
        const std::string index = readFile(dir.path() / "out" / "index.html");
        EXPECT_TRUE(index.starts_with(std::string(kPageMeta) + "<title>" + std::to_string(target) + "</title>"));
        EXPECT_NE(index.find(toCp1251("<center><h2>Поиск слов = ") + std::to_string(target) + "</h2>"), std::string::npos);
    }
}

// Иванов Иван Павлович gives 421 under method 2 (666 under method 1), смирнов Николай Борисович
// 760 under method 1.
INSTANTIATE_TEST_SUITE_P(, TargetPagesTest, testing::Values(421, 760),
                         [](const testing::TestParamInfo<int>& target) { return "Target" + std::to_string(target.param); });

} // namespace
} // namespace morvane
