/*
 * Tests for SearchRun, driven through a RecordingWindow that logs each call the run makes to it,
 * such as "position 3", "events" and "panel 0 …". Each test gives the run three lists in cp1251
 * (surnames, first names, patronymics) and runs it into a TempDir. It then checks the window's log
 * and panels, the run's counts or returned RunResult, and the files under "out". Some tests act in
 * the middle of a run through the window's onProcessEvents hook: they ask for a stop, plant a link
 * or delete the index. Within one test the fixture's run and window carry over from run to run,
 * and some tests rely on this.
 */
#include "report/letter_pages.h"
#include "run/search_run.h"
#include "tests/support/case_name.h"
#include "tests/support/cp1251.h"
#include "tests/support/recording_window.h"
#include "tests/support/slow_lists.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace morvane {
namespace {

// Builds a NameList of cp1251 bytes from UTF-8 literals, in the same order, so the test sources
// can use readable Cyrillic. An empty initializer gives an empty list.
NameList cp1251List(std::initializer_list<std::string_view> utf8)
{
    NameList list;
    for (const std::string_view entry : utf8)
        list.push_back(toCp1251(entry));
    return list;
}

// Members are built in the order they are declared, so the window already exists when run is
// constructed with it.
class SearchRunTest : public testing::Test {
protected:
    // Uses the run's default options; the run writes its pages into the "out" folder under dir,
    // which outDir names.
    void runOn(const InputLists& lists) { run.run(lists, dir.path()); }
    std::filesystem::path outDir() const { return dir.path() / "out"; }

    TempDir dir;
    RecordingWindow window;
    SearchRun run{window};
};

// The run also hands the window its events and its position again whenever its pace comes round,
// which a loaded machine can make happen between any two steps: the log holds the steps in order,
// and between them nothing but such repeats.
testing::AssertionResult stepsInOrder(const std::vector<std::string>& log, const std::vector<std::string>& steps)
{
    // step indexes the next expected entry. position holds the last "position …" entry seen, so
    // the same position logged again can be skipped over.
    std::size_t step = 0;
    std::string position;
    for (const std::string& entry : log) {
        if (step < steps.size() && entry == steps[step]) {
            ++step;
        } else if (entry != "events" && entry != position) {
            return testing::AssertionFailure() << "\"" << entry << "\" where \""
                                               << (step < steps.size() ? steps[step] : "the end") << "\" was due";
        }
        // Matched steps also update position. For example, after the expected "position 0", a
        // repeated "position 0" is let through, but a "position 1" that is not due fails.
        if (entry.starts_with("position "))
            position = entry;
    }
    // Steps left over mean the log ended before all of them appeared.
    if (step < steps.size())
        return testing::AssertionFailure() << "no \"" << steps[step] << "\"";
    return testing::AssertionSuccess();
}

TEST_F(SearchRunTest, OneMatchTakesTheWindowThroughEveryStepInOrder)
{
    runOn({cp1251List({"Емельянов"}), cp1251List({"Степан"}), cp1251List({"Юрьевич"})});

    // One surname, one first name and one patronymic give one combination. The bar runs from 0 to
    // 1, panels 0 and 1 are written at the match, and the start control and pages check come back
    // before the closing message.
    const std::vector<std::string> expected{
        "hide start",
        "disable pages check",
        "events", // the click shows before any work
        "position 0",
        "minimum 0",
        "maximum 1",
        "panel 0 Найдено соответствий: 1",
        "panel 1 Методом 1:1",
        "position 0",
        "events",
        "position 1",
        "enable pages check",
        "show start",
        "message Поиск соответствий завершен | Поиск завершен",
    };
    EXPECT_TRUE(stepsInOrder(window.log, expected));
}

// One row of the table test. method is the digit of the method expected to count the combination,
// and letter is the byLetter index and the page letter the match is filed under.
struct SingleMatchCase {
    const char* name;
    const char* fam;
    const char* first;
    const char* otch;
    int method; // 0: no match
    unsigned char letter;
};

class SingleCombinationTest : public SearchRunTest, public testing::WithParamInterface<SingleMatchCase> {};

TEST_P(SingleCombinationTest, IsCountedOnceUnderTheFirstMethodThatGives666)
{
    const SingleMatchCase& c = GetParam();
    runOn({cp1251List({c.fam}), cp1251List({c.first}), cp1251List({c.otch})});

    const MatchCounts& counts = run.counts();
    // A window no run has touched gives the default panel texts, which panels the run did not
    // write must still show.
    const RecordingWindow fresh;
    for (const Method method : kMethods) {
        const int digit = static_cast<int>(method);
        EXPECT_EQ(counts.byMethod[method], digit == c.method ? 1 : 0) << "method " << digit;
        // Panel 0 shows the total, so each method's panel sits one place after its methodIndex.
        const std::size_t panel = methodIndex(method) + 1;
        EXPECT_EQ(window.panels[panel], digit == c.method ? "Методом " + std::to_string(digit) + ":1" : fresh.panels[panel]);
    }
    EXPECT_EQ(counts.total, c.method ? 1 : 0);
    EXPECT_EQ(window.panels[0], c.method ? "Найдено соответствий: 1" : fresh.panels[0]);
    if (c.method) {
        EXPECT_EQ(counts.byLetter[c.letter], 1);
    }
    // A letter page is written only for a match, because matchPages is on by default.
    EXPECT_EQ(std::filesystem::exists(outDir() / letterFileName(c.letter)), c.method != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, SingleCombinationTest,
    testing::Values(
        // Method 3 gives 666 too, but method 1 comes first and the later methods are not asked.
        SingleMatchCase{"FirstMethodWins", "Емельянов", "Степан", "Юрьевич", 1, 0xC5},
        SingleMatchCase{"Method2", "Смирнов", "Николай", "Борисович", 2, 0xD1},
        SingleMatchCase{"Method3", "Петров", "Павел", "Константинович", 3, 0xCF},
        SingleMatchCase{"LowerCaseFilesUnderItsCapital", "иванов", "Иван", "Павлович", 1, 0xC8},
        SingleMatchCase{"EmptySurnameFilesUnderSpace", "", "Евграф", "Константинович", 1, 0x20},
        SingleMatchCase{"NoMatch", "Петров", "Иван", "Павлович", 0, 0xCF}),
    CaseName());

TEST_F(SearchRunTest, ProgressAfterAMatchIsTheIndexOfItsSurname)
{
    NameList fams;
    // Ten surnames with the match at index 3. The progress position logged right after the match
    // panel must be that index, not a count of the combinations done.
    for (int i = 0; i < 10; ++i)
        fams.push_back(i == 3 ? toCp1251("Иванов") : "x");
    runOn({fams, cp1251List({"Иван"}), cp1251List({"Павлович"})});

    EXPECT_EQ(run.counts().total, 1);
    const auto match = std::find(window.log.begin(), window.log.end(), "panel 1 Методом 1:1");
    ASSERT_NE(match, window.log.end());
    EXPECT_EQ(*(match + 1), "position 3");
    EXPECT_EQ(*(match + 2), "events");
    // The maximum equals the number of surnames, 10.
    EXPECT_EQ(window.progressPosition, 10) << "a run that ends normally leaves the bar at its maximum";
}

TEST_F(SearchRunTest, AnEmptyListGivesNoCombinationButAWholeRun)
{
    for (int empty = 0; empty < 3; ++empty) {
        // Each pass clears a different list: 0 surnames, 1 first names, 2 patronymics. The run
        // must still finish with an index page of 10 lines and a summary of 0.
        InputLists lists{cp1251List({"Иванов"}), cp1251List({"Иван"}), cp1251List({"Павлович"})};
        (empty == 0 ? lists.fams : empty == 1 ? lists.names : lists.otchs).clear();
        // The log is cleared so that log.back() shows this pass's last call; counts are not
        // cleared here, and total must still read 0.
        window.log.clear();
        runOn(lists);

        EXPECT_EQ(run.counts().total, 0);
        EXPECT_EQ(window.progressPosition, window.progressMaximum);
        EXPECT_EQ(window.log.back(), "message Поиск соответствий завершен | Поиск завершен");
        const std::string index = readFile(outDir() / "index.html");
        EXPECT_EQ(std::count(index.begin(), index.end(), '\n'), 10) << "list " << empty << " empty";
        EXPECT_NE(index.find(toCp1251("Сочетаний фамилий, имён и отчеств: <b>0</b><br>\r\n</body></html>\r\n")),
                  std::string::npos);
    }
}

TEST_F(SearchRunTest, CombinationsAreCutToTheirFirst255Bytes)
{
    struct CutCase {
        std::string fam, first, otch, combination;
    };
    // The cut is checked on a page under 'X', since both test surnames begin with x.
    const std::string match = toCp1251("Иванов Иван Павлович"); // 666 under method 1, 20 bytes
    const std::string ivanovIvan = toCp1251("Иванов Иван");
    const std::string pavlovich = toCp1251("Павлович");
    // Only the first byte of the cp1251 "Я" is repeated.
    const std::string yaYaYa(50, toCp1251("Я")[0]); // letters that would spoil the sum
    const std::string x235(235, 'x');
    const std::string x234(234, 'x');
    // First case: 235 + 20 = 255 bytes, so the Я tail is dropped and the match stays whole. Second
    // case: 234 + 1 + 11 + 1 + 8 = 255 bytes, so the cut falls inside the patronymic list entry,
    // just after "Павлович".
    const std::vector<CutCase> cases{
        // Only the surname takes part.
        {x235 + match + yaYaYa, toCp1251("Иван"), pavlovich, x235 + match},
        // The cut falls right after the patronymic's eighth byte.
        {x234, ivanovIvan, pavlovich + yaYaYa, x234 + " " + ivanovIvan + " " + pavlovich},
    };
    for (const CutCase& c : cases) {
        // Keeps the arithmetic above true if a literal is edited.
        ASSERT_EQ(c.combination.size(), 255u);

        runOn({{c.fam}, {c.first}, {c.otch}});
        EXPECT_EQ(run.counts().total, 1);
        const std::string page = readFile(outDir() / letterFileName('X'));
        EXPECT_NE(page.find("<li><b>" + c.combination + "</b>"), std::string::npos);
    }
}

TEST_F(SearchRunTest, AStopAtAMatchEndsTheRunAfterThatCombination)
{
    const NameList ivanov = cp1251List({"Иванов"});
    int events = 0;
    // The first look is the run's start; the third is at the second match.
    window.onProcessEvents = [&] {
        if (++events == 3)
            run.requestStop();
    };
    // 3 × 1 × 2 = 6 combinations, and all of them match. The second match is surname 0 with
    // patronymic 1, and the stop is asked for there.
    runOn({NameList(3, ivanov[0]), cp1251List({"Иван"}), NameList(2, toCp1251("Павлович"))});

    EXPECT_EQ(run.counts().total, 2) << "the match at which the stop came is recorded";
    // Both matches recorded so far belong to surname index 0.
    EXPECT_EQ(window.progressPosition, 0) << "the bar stays at the surname of the last match";
    EXPECT_EQ(window.log.back(), "message Поиск соответствий завершен | Поиск завершен");
    const std::string index = readFile(outDir() / "index.html");
    EXPECT_NE(index.find(toCp1251("отчеств: <b>2</b>")), std::string::npos);
    EXPECT_NE(index.find("<b>(2)</b>"), std::string::npos);

    // A new run starts without the old stop.
    window.onProcessEvents = nullptr;
    // The same lists again give all 6, so the stop flag from the first run is not kept.
    runOn({NameList(3, ivanov[0]), cp1251List({"Иван"}), NameList(2, toCp1251("Павлович"))});
    EXPECT_EQ(run.counts().total, 6);
}

TEST_F(SearchRunTest, AStopAtTheFirstLookEndsTheRunTheNormalWay)
{
    // Both settings of matchPages must end the same way when the stop comes before any surname.
    for (const bool matchPages : {true, false}) {
        window.log.clear();
        window.onProcessEvents = [&] { run.requestStop(); };
        const RunResult result = run.run({cp1251List({"Иванов"}), cp1251List({"Иван"}), cp1251List({"Павлович"})},
                                         dir.path(), {.matchPages = matchPages, .exportFile = {}});

        ASSERT_GE(window.log.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(window.log.begin(), window.log.begin() + 3),
                  (std::vector<std::string>{"hide start", "disable pages check", "events"}))
            << "the click shows before any work";
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.surnamesSearched, 0u);
        EXPECT_EQ(result.counts.total, 0);
        EXPECT_EQ(window.progressPosition, 0) << "stopped before the first surname";
        EXPECT_EQ(window.log.back(), "message Поиск соответствий завершен | Поиск завершен");
        EXPECT_TRUE(window.startVisible && window.pagesCheckEnabled);
        EXPECT_TRUE(readFile(outDir() / "index.html").ends_with("</body></html>\r\n")) << "the summary is written";
        // The surname page is written even though the run was stopped.
        EXPECT_TRUE(std::filesystem::exists(outDir() / "surs.htm"));
    }
}

// Surnames counted together from one table move the bar as the table is built: it never falls,
// shows a point between its ends, and reaches its maximum only at the end of the run.
TEST_F(SearchRunTest, CountingMovesTheBarWithTheWorkDone)
{
    const SlowShape shape = slowCountingShape();
    const auto listOf = [](const std::vector<std::string>& entries) { return NameList(entries.begin(), entries.end()); };
    const InputLists lists{listOf(slowEntries(shape, shape.fams, shape.fam, 1)),
                           listOf(slowEntries(shape, shape.names, shape.first, 2)),
                           listOf(slowEntries(shape, shape.otchs, shape.otch, 3))};
    // Pages are off, so counting is the only work the bar can show.
    const RunResult result = run.run(lists, dir.path(), {.matchPages = false, .exportFile = {}});

    ASSERT_FALSE(result.stopped);
    std::vector<std::int64_t> positions;
    for (const std::string& op : window.log) {
        if (op.starts_with("position "))
            positions.push_back(std::stoll(op.substr(9)));
    }
    const auto maximum = static_cast<std::int64_t>(shape.fams);
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), [&](std::int64_t at) { return 0 < at && at < maximum; }))
        << "the bar moved only at the end, over " << positions.size() << " positions";
    EXPECT_EQ(positions.back(), maximum);
    // The maximum must appear exactly once, as the last position.
    EXPECT_EQ(std::count(positions.begin(), positions.end(), maximum), 1) << "at its maximum before the end";
}

TEST_F(SearchRunTest, PanelsKeepTheTextsOfAnEarlierRunUntilAMatchRewritesThem)
{
    runOn({cp1251List({"Смирнов"}), cp1251List({"Николай"}), cp1251List({"Борисович"})});
    // The second run matches only under method 1. Panel 2 keeps the first run's text, while its
    // counter starts again from zero.
    runOn({cp1251List({"Иванов"}), cp1251List({"Иван"}), cp1251List({"Павлович"})});

    EXPECT_EQ(window.panels[0], "Найдено соответствий: 1");
    EXPECT_EQ(window.panels[1], "Методом 1:1");
    EXPECT_EQ(window.panels[2], "Методом 2:1") << "left by the first run";
    EXPECT_EQ(window.panels[3], "Методом 3:");
    // Panel 3 was never written, so it shows its bare prefix.
    EXPECT_EQ(run.counts().byMethod[Method::v2], 0) << "the counters behind the texts start again";
}

TEST_F(SearchRunTest, WithTheListsOffNoLetterPageIsWritten)
{
    run.run({cp1251List({"Иванов"}), cp1251List({"Иван"}), cp1251List({"Павлович"})}, dir.path(),
            {.matchPages = false, .exportFile = {}});
    // The letter is counted even though no page is written for it.
    EXPECT_EQ(run.counts().byLetter[0xC8], 1);
    EXPECT_FALSE(std::filesystem::exists(outDir() / letterFileName(0xC8)));
}

TEST_F(SearchRunTest, AFileErrorEndsTheRunAndLeavesTheWindowIdle)
{
    const InputLists lists{cp1251List({"Иванов", "Смирнов"}), cp1251List({"Иван", "Николай"}),
                           cp1251List({"Павлович", "Борисович"})};
    // A folder that cannot be created, and a letter page's name taken by a folder.
    struct ErrorCase {
        const char* blocker;
        const char* message;
    };
    const std::string slash(1, std::filesystem::path::preferred_separator);
    const std::string pageError = "Cannot create file \"{out}" + slash + "fam_nam_sur_200.html\". Is a directory";
    for (const ErrorCase& c : {ErrorCase{"out", "Cannot create folder \"{out}\". Not a directory"},
                               ErrorCase{"out/fam_nam_sur_200.html", pageError.c_str()}}) {
        std::filesystem::remove_all(outDir());
        // "out" as a plain file blocks the folder. Otherwise a directory is made at the page's
        // name, with a child inside so that it cannot be removed as an empty folder.
        if (std::string(c.blocker) == "out")
            std::ofstream(outDir()) << "a file where the folder should be";
        else
            std::filesystem::create_directories(dir.path() / c.blocker / "inside");
        const bool outIsFolder = std::filesystem::is_directory(outDir());
        // The old files can be planted only when out is a folder, that is in the second case.
        if (outIsFolder) {
            writeFile(outDir() / "index.html", "old index");
            writeFile(outDir() / letterFileName(0xC0), "old page");
        }
        window.log.clear();

        std::string message = c.message;
        // Replaces the 5-character "{out}" placeholder with the real path.
        message.replace(message.find("{out}"), 5, outDir().string());
        try {
            runOn(lists);
            ADD_FAILURE() << "the run must raise for " << c.blocker;
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), message);
        }
        // After the error the start control and the pages check must be back, and no closing
        // message must have been shown.
        EXPECT_TRUE(window.startVisible);
        EXPECT_TRUE(window.pagesCheckEnabled);
        EXPECT_EQ(std::count_if(window.log.begin(), window.log.end(),
                                [](const std::string& op) { return op.starts_with("message"); }),
                  0)
            << "no closing message after an error";
        if (outIsFolder) {
            // The index and an earlier page must be untouched, so the error comes before any page
            // is deleted or written.
            EXPECT_EQ(readFile(outDir() / "index.html"), "old index") << "the run stops before it deletes or writes";
            EXPECT_EQ(readFile(outDir() / letterFileName(0xC0)), "old page");
        }
    }
}

TEST_F(SearchRunTest, ALinkPlantedAtAPageDuringTheRunIsNeverFollowed)
{
    MORVANE_SKIP_ON_WINDOWS("symbolic links for every user");
    const InputLists lists{cp1251List({"Иванов", "Смирнов"}), cp1251List({"Иван", "Николай"}),
                           cp1251List({"Павлович", "Борисович"})};
    TempDir elsewhere;
    const std::filesystem::path victim = elsewhere.path() / "thesis.txt";
    writeFile(victim, "the user's own text");
    // At the first match (under И), a link at the page of the second one (under С).
    const std::filesystem::path page = outDir() / letterFileName(0xD1);
    window.onProcessEvents = [&] {
        // The is_symlink check plants the link only once. The run must then refuse the existing
        // path rather than write through it to victim.
        if (std::filesystem::is_directory(outDir()) && !std::filesystem::is_symlink(page))
            std::filesystem::create_symlink(victim, page);
    };
    try {
        runOn(lists);
        ADD_FAILURE() << "the run writes through the link";
    } catch (const FileError& error) {
        EXPECT_EQ(error.what(), "Cannot create file \"" + page.string() + "\". File exists");
    }
    EXPECT_EQ(readFile(victim), "the user's own text");
    // The first match's page must be whole: it has its list line and ends with CRLF.
    const std::string before = readFile(outDir() / letterFileName(0xC8));
    EXPECT_NE(before.find("<li><b>"), std::string::npos) << "the page before keeps its line";
    EXPECT_TRUE(before.ends_with("\r\n"));
}

// The index is held open from its first lines to the summary. Deleted meanwhile, its lines would
// go into a file no one can see: the run ends with an error naming it, on every system.
TEST_F(SearchRunTest, AnIndexDeletedDuringTheRunIsAnErrorNamingIt)
{
    const std::filesystem::path index = outDir() / "index.html";
    bool deleted = false;
    // deleted makes sure the index is removed only once, the first time the hook sees it.
    window.onProcessEvents = [&] {
        if (!deleted && std::filesystem::exists(index))
            deleted = std::filesystem::remove(index);
    };
    try {
        runOn({cp1251List({"Емельянов"}), cp1251List({"Степан"}), cp1251List({"Юрьевич"})});
        ADD_FAILURE() << "the run ends as if its index were there";
    } catch (const FileError& error) {
        // pathText gives the path as the error text spells it.
        EXPECT_EQ(error.what(), "Cannot write file \"" + pathText(index) + "\". It was deleted or replaced during the run");
    }
    EXPECT_TRUE(deleted);
}

TEST(PanelTextTest, KeepsItsCountInStep)
{
    struct Step {
        std::int64_t count;
        bool changed;
        const char* text;
    };
    // show returns whether the text changed. The text is the prefix alone until a count is shown,
    // and the count as written after that.
    PanelText panel("Методом 2:");
    // The steps cover an unchanged count (1 then 1), going up and across digit widths (9 → 10, 99
    // → 100), going down (101 → 7) and a value beyond 32 bits.
    for (const Step& step : {Step{0, false, "Методом 2:"}, Step{1, true, "Методом 2:1"}, Step{1, false, "Методом 2:1"},
                             Step{9, true, "Методом 2:9"}, Step{10, true, "Методом 2:10"}, Step{99, true, "Методом 2:99"},
                             Step{100, true, "Методом 2:100"}, Step{101, true, "Методом 2:101"},
                             Step{7, true, "Методом 2:7"}, Step{123456789012, true, "Методом 2:123456789012"}}) {
        EXPECT_EQ(panel.show(step.count), step.changed) << step.count;
        EXPECT_EQ(panel.text(), step.text);
    }
    // After reset, a count of 0 changes nothing, so the prefix alone stays until a match.
    panel.reset();
    EXPECT_FALSE(panel.show(0)) << "a new run shows nothing until its first match";
    EXPECT_TRUE(panel.show(1));
    EXPECT_EQ(panel.text(), "Методом 2:1");
}

} // namespace
} // namespace morvane
