// morvane-cli, run as a user would run it.

#include "lists/list_loading.h"
#include "tests/reference/reference_search.h"
#include "tests/support/case_name.h"
#include "tests/support/cli_runner.h"
#include "tests/support/slow_lists.h"
#include "tests/support/stop_bound.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace morvane {
namespace {

// Each test gets fresh copies of the small lists in a folder of its own and a separate scratch
// folder for captured stdout and stderr, so the out folder a run writes sits beside its lists.
class CliTest : public testing::Test {
protected:
    CliTest()
    {
        copyListFiles(std::filesystem::path(MORVANE_FIXTURES) / "small", lists.path());
    }
    // --dir goes after the test's own options, so those options are always given before it.
    CliResult run(const std::string& args) { return runCli(args + " --dir " + lists.path().string(), scratch); }

    TempDir lists;
    TempDir scratch;
};

TEST_F(CliTest, PrintsTheSummaryAndWritesThePages)
{
    const CliResult result = run("");
    EXPECT_EQ(result.status, 0) << result.err;
    // The small fixture's counts: 4 surnames, 4 names, 3 patronymics, and 4 matches split 2, 1 and
    // 1 over the three methods.
    EXPECT_EQ(result.out, "Фамилий: 4\nИмён: 4\nОтчеств: 3\nНайдено соответствий: 4\n"
                          "Методом 1:2\nМетодом 2:1\nМетодом 3:1\n");
    // runCli sends stderr to a file, and no progress line is expected then.
    EXPECT_EQ(result.err, "") << "no progress line when stderr is no terminal";
    EXPECT_TRUE(std::filesystem::exists(lists.path() / "out" / "fam_nam_sur_200.html"));
}

/// A folder of lists as users name theirs, in their language, with spaces.
struct FolderName {
    const char* name;
    const char8_t* folder;
};

// gtest prints a parameter through PrintTo, so a case shows its name and not the folder's bytes.
void PrintTo(const FolderName& folderName, std::ostream* out)
{
    *out << folderName.name;
}

class CliFolderNameTest : public testing::TestWithParam<FolderName> {
protected:
    // folder is built from scratch, which works because scratch is declared above folder and so is
    // constructed first.
    CliFolderNameTest()
        : folder(scratch.path() / GetParam().folder)
    {
        std::filesystem::create_directory(folder);
        copyListFiles(kFixture, folder);
    }
    // The folder is quoted for the shell, as one of the names holds a space.
    CliResult run() { return runCli("--dir \"" + pathText(folder) + "\"", scratch); }

    const std::filesystem::path kFixture = std::filesystem::path(MORVANE_FIXTURES) / "small";
    TempDir scratch;
    const std::filesystem::path folder;
};

TEST_P(CliFolderNameTest, GetsTheExpectedPages)
{
    const CliResult result = run();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.ends_with("Найдено соответствий: 4\nМетодом 1:2\nМетодом 2:1\nМетодом 3:1\n")) << result.out;
    // Every page in expected must match byte for byte; pages that expected lacks are not checked
    // here.
    for (const std::string& page : fileNames(kFixture / "expected"))
        EXPECT_EQ(readFile(folder / "out" / page), readFile(kFixture / "expected" / page)) << page;
}

TEST_P(CliFolderNameTest, IsNamedInUtf8InMessages)
{
    // Taking away one list makes the open fail, so the message has to name a path inside the
    // folder.
    std::filesystem::remove(folder / "names.txt");
    const CliResult result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "morvane-cli: Cannot open file \"" + pathText(folder / "names.txt") + "\". "
                              + MORVANE_SYSTEM_REASON("No such file or directory", ERROR_FILE_NOT_FOUND) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Names, CliFolderNameTest,
                         testing::Values(FolderName{"Latin", u8"lists"}, FolderName{"Cyrillic", u8"Списки"},
                                         FolderName{"CyrillicWithASpace", u8"Мои списки"}),
                         CaseName());

// --no-lists still writes index.html but no letter page.
TEST_F(CliTest, NoListsCountsWithoutLetterPages)
{
    const CliResult result = run("--no-lists");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Найдено соответствий: 4\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(lists.path() / "out" / "index.html"));
    EXPECT_FALSE(std::filesystem::exists(lists.path() / "out" / "fam_nam_sur_200.html"));
}

// With a list missing, nothing is printed on stdout and no out folder is made, so the lists are
// read before any output is written.
TEST_F(CliTest, AMissingListFailsBeforeAnythingIsWritten)
{
    std::filesystem::remove(lists.path() / "names.txt");
    const CliResult result = run("");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "morvane-cli: Cannot open file \"" + (lists.path() / "names.txt").string() + "\". "
                              + MORVANE_SYSTEM_REASON("No such file or directory", ERROR_FILE_NOT_FOUND) + "\n");
    EXPECT_FALSE(std::filesystem::exists(lists.path() / "out"));
}

TEST_F(CliTest, AFileErrorDuringTheRunFails)
{
    // A plain file named out stands where the run has to create its folder, so creating it fails
    // with ENOTDIR.
    std::ofstream(lists.path() / "out") << "a file where the folder should be";
    const CliResult result = run("");
    EXPECT_EQ(result.status, 1);
    // A run that fails prints no summary.
    EXPECT_EQ(result.out, "") << "no summary for a run that failed";
    EXPECT_EQ(result.err, "morvane-cli: Cannot create folder \"" + (lists.path() / "out").string()
                              + "\". Not a directory\n");
}

/// What morvane-cli shows on a terminal of its own, `columns` wide (0: the size script(1) gives
/// it), as a run is stopped by SIGTERM a tenth of a second after it started.
std::string shownOnATerminal(const std::filesystem::path& lists, const TempDir& scratch, int columns,
                             const std::string& term = "xterm")
{
    // script(1) runs the command on a terminal of its own and copies what it shows to stdout.
    const std::string dir = lists.string();
    // script -q is quiet, -f flushes as it goes, -e passes on the child's status and -c runs the
    // command; stty cols sets the width when columns is above zero. The inner shell starts the
    // program in the background, polls every 0.05 s until out exists, waits 0.1 s, sends SIGTERM
    // and waits for it; /dev/null takes the typescript while stdout goes to the terminal file.
    const std::string command = "script -qfec '" + (columns > 0 ? "stty cols " + std::to_string(columns) + "; " : "")
                                + "TERM=" + term + " " MORVANE_CLI " --dir " + dir + " & while [ ! -d " + dir
                                + "/out ]; do sleep 0.05; done; sleep 0.1; kill -TERM $!; wait $!' /dev/null >"
                                + (scratch.path() / "terminal").string();
    // 128 + SIGTERM is what wait $! gives for a child that SIGTERM ended, passed on through
    // script's -e.
    EXPECT_EQ(runShell(command), 128 + SIGTERM);
    return readFile(scratch.path() / "terminal");
}

// Built on CliTest, so the small lists are copied first and writeSlowLists then writes into the
// same folder.
class CliInterruptTest : public CliTest, public testing::WithParamInterface<SlowShape> {};

TEST_P(CliInterruptTest, StopsTheRunLikeTheCancelButtonWithin500Ms)
{
    writeSlowLists(lists.path(), GetParam());
    ChildProcess cli({MORVANE_CLI, "--dir", lists.path().string()}, scratch);
    // The run counts as started only once index.html exists, not merely the out folder.
    ASSERT_TRUE(waitFor(lists.path() / "out" / "index.html")) << "the run did not start";
    ASSERT_TRUE(cli.interrupt());
    // waitAtMost gives nullopt when the program is still running at kStopBound; the destructor
    // then kills its process group.
    const std::optional<int> status = cli.waitAtMost(kStopBound);
    ASSERT_TRUE(status.has_value()) << "still running " << kStopBound.count() << " ms after the interrupt";
    EXPECT_TRUE(endedByInterrupt(*status)) << "ended with " << *status;
    // The summary begins with the shape's own surname count.
    EXPECT_TRUE(cli.out().starts_with("Фамилий: " + std::to_string(GetParam().fams) + "\n")) << cli.out();
    // The match count can be fixed in advance only for shapes without matches.
    if (!GetParam().matches) {
        EXPECT_NE(cli.out().find("Найдено соответствий: 0\n"), std::string::npos) << cli.out();
    }
    const std::string index = readFile(lists.path() / "out" / "index.html");
    EXPECT_TRUE(index.ends_with("</body></html>\r\n")) << "the summary is written after a stop";
}

INSTANTIATE_TEST_SUITE_P(Shapes, CliInterruptTest, testing::ValuesIn(slowShapes()), CaseName());

TEST_F(CliTest, OnATerminalAProgressLineIsDrawnAndClearedAtTheEnd)
{
    if (!hasScript())
        GTEST_SKIP() << "no script(1) here to give the program a terminal";
    writeSlowLists(lists.path());
    // Zero columns keeps the size script gives the terminal.
    const std::string shown = shownOnATerminal(lists.path(), scratch, 0);
    // The first line comes at the run's first look, a few milliseconds in.
    EXPECT_TRUE(shown.starts_with("\r\033[KФамилий: ")) << shown;
    // The digits grouped, the share of the surnames and their rate.
    EXPECT_NE(shown.find(" из 20\u00a0000 ("), std::string::npos) << shown;
    // The rate comes after the closing bracket of the share.
    EXPECT_NE(shown.find("%), "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" в секунду, найдено: 0, прошло 0:00, осталось "), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\033[Kmorvane-cli: Stopped after "), std::string::npos)
        << "the line is cleared before the note and the summary";
}

// With TERM=dumb not one escape byte may appear, not even the \033[K that clears the line, yet the
// stop note is still shown.
TEST_F(CliTest, ATerminalWithoutEscapesGetsNone)
{
    if (!hasScript())
        GTEST_SKIP() << "no script(1) here to give the program a terminal";
    writeSlowLists(lists.path());
    const std::string shown = shownOnATerminal(lists.path(), scratch, 0, "dumb");
    EXPECT_EQ(shown.find('\033'), std::string::npos) << shown;
    EXPECT_NE(shown.find("morvane-cli: Stopped after "), std::string::npos) << shown;
}

TEST_F(CliTest, TheProgressLineFitsANarrowTerminal)
{
    if (!hasScript())
        GTEST_SKIP() << "no script(1) here to give the program a terminal";
    writeSlowLists(lists.path());
    // Fifty columns, narrower than a full progress line.
    const std::string shown = shownOnATerminal(lists.path(), scratch, 50);
    std::size_t lines = 0;
    // Each drawn line starts with "\r\033[KФамилий: "; searching again from at + 1 finds the next.
    for (std::size_t at = shown.find("\r\033[KФамилий: "); at != std::string::npos;
         at = shown.find("\r\033[KФамилий: ", at + 1)) {
        // at + 4 skips the four bytes \r, ESC, '[' and 'K'; the line runs up to the next \r, and
        // when none follows, npos makes the length so large that substr stops at the end of the
        // text.
        const std::string line = shown.substr(at + 4, shown.find('\r', at + 1) - at - 4);
        // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx); "Ф" is
        // two bytes and counts once.
        const auto characters = std::count_if(line.begin(), line.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
        // At most 49 characters, one fewer than the 50 columns.
        EXPECT_LE(characters, 49) << line;
        ++lines;
    }
    EXPECT_GT(lines, 0u) << shown;
}

/// The command line's words with "{dir}" standing for `dir`.
std::string withFolder(std::string args, const std::filesystem::path& dir)
{
    // Only the first "{dir}" is replaced; 5 is its length.
    if (const auto at = args.find("{dir}"); at != std::string::npos)
        args.replace(at, 5, dir.string());
    return args;
}

TEST_F(CliTest, AFailedWriteOfTheProgressLineIsAnError)
{
    if (!hasScript())
        GTEST_SKIP() << "no script(1) here to give the program a terminal";
    // stderr on the terminal opened for reading only: a terminal, where every write fails.
    const auto out = scratch.path() / "stdout";
    // 2</dev/tty gives stderr the terminal opened for reading only, so it counts as a terminal but
    // every write to it fails. The program's status is written to a file inside script, because
    // script's own status is that of the echo.
    const std::string command = "script -qfec '" MORVANE_CLI " --dir " + lists.path().string() + " 2</dev/tty >"
                                + out.string() + "; echo $? >" + (scratch.path() / "status").string() + "' /dev/null >/dev/null";
    // Zero is the status of the echo inside script, not the program's.
    ASSERT_EQ(runShell(command), 0);
    // The failed progress writes end the run with status 1.
    EXPECT_EQ(readFile(scratch.path() / "status"), "1\n");
    // The run still prints its summary on stdout after the failed writes.
    EXPECT_TRUE(readFile(out).starts_with("Фамилий: 4\n")) << "the run goes on to its end";
}

struct CommandLine {
    const char* args; // "{dir}" stands for a folder holding the small lists
    int status;
    // Rows with onStdout false and an empty firstLine check only the status and that stderr's
    // first line is empty.
    bool onStdout; // where firstLine is printed
    std::string firstLine;
};

std::ostream& operator<<(std::ostream& out, const CommandLine& line) { return out << line.args; }

class CliCommandLineTest : public testing::TestWithParam<CommandLine> {};

TEST_P(CliCommandLineTest, StatusAndFirstLine)
{
    TempDir lists;
    TempDir scratch;
    copyListFiles(std::filesystem::path(MORVANE_FIXTURES) / "small", lists.path());
    const CliResult result = runCli(withFolder(GetParam().args, lists.path()), scratch);
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    const std::string& printed = GetParam().onStdout ? result.out : result.err;
    // find gives npos when there is no newline, and substr then keeps the whole text, so an empty
    // stream compares as "".
    EXPECT_EQ(printed.substr(0, printed.find('\n')), GetParam().firstLine);
    // Status 2 marks a mistake on the command line: one line naming it, then the hint, nothing on
    // stdout and no out folder.
    if (GetParam().status == 2) {
        EXPECT_EQ(result.err, GetParam().firstLine + "\nTry 'morvane-cli --help'.\n")
            << "a mistake is named in one line";
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(lists.path() / "out")) << "nothing runs after a mistake";
    }
}

constexpr const char* kSummaryStart = "Фамилий: 4";
constexpr const char* kHelpStart = "Usage: morvane-cli [OPTION]...";
constexpr const char* kVersion = "morvane-cli 1.0.0.0";
const std::string kTargetRefused =
    "morvane-cli: --target takes a whole number from 1 to 16065 (the largest sum of a 255-byte combination), not ";

// Long options may be cut short (--di, --ver, --tar), short ones bundled (-qd) or given their
// value glued on (-d{dir}), and a target with a leading zero such as 0421 is taken as 421. --help
// wins when it comes before an unknown option; --check exits with 4.
INSTANTIATE_TEST_SUITE_P(Accepted, CliCommandLineTest, testing::Values(
    CommandLine{"--dir {dir}", 0, true, kSummaryStart},
    CommandLine{"--dir={dir}", 0, true, kSummaryStart},
    CommandLine{"-d {dir}", 0, true, kSummaryStart},
    CommandLine{"-d{dir}", 0, true, kSummaryStart},
    CommandLine{"-qd {dir}", 0, true, kSummaryStart},
    CommandLine{"--di {dir}", 0, true, kSummaryStart},
    CommandLine{"-d {dir} --", 0, true, kSummaryStart},
    CommandLine{"--no-lists -d {dir}", 0, true, kSummaryStart},
    CommandLine{"-d {dir} --encoding windows-1251", 0, true, kSummaryStart},
    CommandLine{"-d {dir} --encoding=auto", 0, true, kSummaryStart},
    CommandLine{"-d {dir} --encoding=AUTO", 0, false, ""},
    CommandLine{"-d {dir} --encoding CP1251", 0, true, kSummaryStart},
    CommandLine{"-d {dir} --encoding=auto -q", 0, true, kSummaryStart},
    CommandLine{"-d {dir} --encoding=auto --quiet", 0, false, ""},
    CommandLine{"--check -d {dir}", 4, true, "fams.txt: read as Windows-1251, sure by how its letters read (the next likeliest: KOI8-R)"},
    CommandLine{"-h", 0, true, kHelpStart},
    CommandLine{"--help", 0, true, kHelpStart},
    CommandLine{"--help --frobnicate", 0, true, kHelpStart},
    CommandLine{"-V", 0, true, kVersion},
    CommandLine{"--version", 0, true, kVersion},
    CommandLine{"--ver", 0, true, kVersion},
    CommandLine{"-d {dir} --target 1", 0, true, kSummaryStart},
    CommandLine{"--target=16065 -d {dir}", 0, true, kSummaryStart},
    CommandLine{"--tar 0421 -d {dir}", 0, true, kSummaryStart}));

// Every row here ends with status 2. Order matters: an unknown option before --help is refused,
// and a value outside 1 to 16065, signed, padded, fractional, empty or too large for 32 bits is
// named back exactly as given.
INSTANTIATE_TEST_SUITE_P(Refused, CliCommandLineTest, testing::Values(
    CommandLine{"--frobnicate", 2, false, "morvane-cli: unknown option '--frobnicate'"},
    CommandLine{"--frobnicate=1", 2, false, "morvane-cli: unknown option '--frobnicate'"},
    CommandLine{"-x", 2, false, "morvane-cli: unknown option '-x'"},
    CommandLine{"-qx", 2, false, "morvane-cli: unknown option '-x'"},
    CommandLine{"--dir", 2, false, "morvane-cli: option '--dir' needs a value"},
    CommandLine{"-d", 2, false, "morvane-cli: option '-d' needs a value"},
    CommandLine{"--enc", 2, false, "morvane-cli: option '--encoding' needs a value"},
    CommandLine{"--dir \"\"", 2, false, "morvane-cli: the folder of --dir is empty"},
    CommandLine{"--dir=", 2, false, "morvane-cli: the folder of --dir is empty"},
    CommandLine{"-d \"\"", 2, false, "morvane-cli: the folder of --dir is empty"},
    CommandLine{"--encoding latin-1 -d {dir}", 2, false,
                "morvane-cli: unknown encoding 'latin-1'; use auto, windows-1251, utf-8, utf-16, utf-16le, utf-16be, koi8-r or "
                "cp866"},
    CommandLine{"--help=yes", 2, false, "morvane-cli: option '--help' takes no value"},
    CommandLine{"--no-lists=1 -d {dir}", 2, false, "morvane-cli: option '--no-lists' takes no value"},
    CommandLine{"extra", 2, false, "morvane-cli: unexpected argument 'extra'"},
    CommandLine{"-d {dir} extra", 2, false, "morvane-cli: unexpected argument 'extra'"},
    CommandLine{"-d {dir} -- --check", 2, false, "morvane-cli: unexpected argument '--check'"},
    CommandLine{"-d {dir} --frobnicate --help", 2, false, "morvane-cli: unknown option '--frobnicate'"},
    CommandLine{"-d {dir} --json --check", 2, false, "morvane-cli: --json does not go with --check"},
    CommandLine{"-d {dir} --check --target 666", 2, false, "morvane-cli: --target does not go with --check"},
    CommandLine{"--target", 2, false, "morvane-cli: option '--target' needs a value"},
    CommandLine{"-d {dir} --target 0", 2, false, kTargetRefused + "'0'"},
    CommandLine{"-d {dir} --target 16066", 2, false, kTargetRefused + "'16066'"},
    CommandLine{"-d {dir} --target -666", 2, false, kTargetRefused + "'-666'"},
    CommandLine{"-d {dir} --target +666", 2, false, kTargetRefused + "'+666'"},
    CommandLine{"-d {dir} --target \" 666\"", 2, false, kTargetRefused + "' 666'"},
    CommandLine{"-d {dir} --target 666x", 2, false, kTargetRefused + "'666x'"},
    CommandLine{"-d {dir} --target 6.5", 2, false, kTargetRefused + "'6.5'"},
    CommandLine{"-d {dir} --target \"\"", 2, false, kTargetRefused + "''"},
    CommandLine{"-d {dir} --target 4294967962", 2, false, kTargetRefused + "'4294967962'"}));

/// The numbers of the text summary, line by line.
std::vector<long long> numbersOf(const std::string& summary)
{
    // Takes the number after each line's first colon: "Методом 1:2" gives 2, not the 1 before the
    // colon.
    std::vector<long long> numbers;
    // Every summary line ends with '\n', so after the last one start equals the size and the loop
    // stops.
    for (std::size_t start = 0; start < summary.size(); start = summary.find('\n', start) + 1) {
        const std::size_t colon = summary.find(':', start);
        numbers.push_back(std::stoll(summary.substr(colon + 1)));
    }
    return numbers;
}

TEST_F(CliTest, TheJsonSummaryHoldsTheNumbersOfTheTextSummary)
{
    const std::vector<long long> text = numbersOf(run("").out);
    // Seven numbers: three entry counts, the total, then one per method.
    ASSERT_EQ(text.size(), 7u);
    const CliResult result = run("--json");
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(result.out.ends_with("\n"));
    // The only newline is the last character, so the object is printed on a single line.
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << "one object on one line";

    const nlohmann::json summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary["entries"]["surnames"], text[0]);
    EXPECT_EQ(summary["entries"]["names"], text[1]);
    EXPECT_EQ(summary["entries"]["patronymics"], text[2]);
    EXPECT_EQ(summary["matches"]["total"], text[3]);
    // byMethod is keyed by the strings "1" to "3", not by array index.
    for (std::size_t method = 1; method <= 3; ++method)
        EXPECT_EQ(summary["matches"]["byMethod"][std::to_string(method)], text[3 + method]) << method;
    EXPECT_EQ(summary["stopped"], false);
    EXPECT_EQ(summary["surnamesSearched"], text[0]);
    EXPECT_EQ(summary["folder"], lists.path().string());
    EXPECT_EQ(summary["index"], (lists.path() / "out" / "index.html").string());

    // Each letter is that of a page of its own, and together they hold every match.
    long long matches = 0;
    std::set<std::string> pages;
    // Each byLetter element carries the letter's code, its text and its count; the code names the
    // page fam_nam_sur_<code>.html.
    for (const nlohmann::json& letter : summary["matches"]["byLetter"]) {
        pages.insert("fam_nam_sur_" + std::to_string(letter["code"].get<int>()) + ".html");
        matches += letter["count"].get<long long>();
        // Code 200 is the letter of the one page this test knows in advance.
        if (letter["code"] == 200) {
            EXPECT_EQ(letter["letter"], "И");
        }
    }
    EXPECT_EQ(matches, text[3]);
    std::set<std::string> written;
    for (const std::string& name : fileNames(lists.path() / "out")) {
        if (name.starts_with("fam_nam_sur_"))
            written.insert(name);
    }
    // Comparing sets checks both ways: no page without a letter, and no letter without a page.
    EXPECT_EQ(pages, written);
    EXPECT_TRUE(pages.contains("fam_nam_sur_200.html"));
}

TEST_F(CliTest, ATargetRunFindsWhatThePlainLoopFindsForThatSum)
{
    InputLists fixture;
    // The expected counts come from the reference search over the same lists, run with each target
    // in turn.
    loadInputLists(lists.path(), fixture);
    for (const int target : {421, 760}) {
        PerMethod<long long> expected;
        referenceSearch(
            fixture,
            [&](const ReferenceMatch& match, std::string_view) {
                // Each reference match counts once under the method that found it.
                ++expected[match.method];
                return true;
            },
            target);
        const std::vector<long long> numbers = numbersOf(run("--target " + std::to_string(target)).out);
        ASSERT_EQ(numbers.size(), 7u) << target;
        // The total must equal the sum of the three per-method counts.
        EXPECT_EQ(numbers[3], expected[Method::v1] + expected[Method::v2] + expected[Method::v3]) << target;
        EXPECT_EQ((PerMethod<long long>{{numbers[4], numbers[5], numbers[6]}}), expected) << target;
        // The target sum is also the index page's title.
        EXPECT_TRUE(readFile(lists.path() / "out" / "index.html").find("<title>" + std::to_string(target) + "</title>")
                    != std::string::npos);
    }
}

class CliFullOutputTest : public testing::TestWithParam<const char*> {};

TEST_P(CliFullOutputTest, AFailedWriteToStdoutIsAnError)
{
    // /dev/full exists on Linux only; writes to it fail with ENOSPC.
    MORVANE_SKIP_ON_WINDOWS("/dev/full");
    TempDir lists;
    TempDir scratch;
    copyListFiles(std::filesystem::path(MORVANE_FIXTURES) / "small", lists.path());
    const auto err = scratch.path() / "stderr";
    // Every mode, including --help and --version, must report the failed write to stdout and exit
    // with 1.
    const std::string command = MORVANE_CLI " " + withFolder(GetParam(), lists.path()) + " >/dev/full 2>" + err.string();
    EXPECT_EQ(runShell(command), 1);
    EXPECT_EQ(readFile(err), "morvane-cli: write error: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(, CliFullOutputTest,
                         testing::Values("-d {dir}", "--json -d {dir}", "--check -d {dir}", "--help", "--version"));

// With no --dir, or with relative forms of it, the lists are looked for in the current folder, and
// every form must give the same absolute path in the message, with "./sub/.." and a trailing slash
// resolved.
TEST(CliPathsTest, MessagesNameFilesByAbsolutePaths)
{
    TempDir scratch;
    const std::filesystem::path missing = scratch.path() / "missing";
    std::filesystem::create_directories(missing / "sub");
#ifdef _WIN32
    const std::string cd = "cd /d "; // cmd's cd changes the drive too only when told
#else
    const std::string cd = "cd ";
#endif
    for (const char* dir : {"", "--dir .", "--dir ./sub/..", "--dir ../missing/"}) {
        // The shell prefix changes into the empty folder first; && runs the program only when that
        // worked.
        const CliResult result = runCli(dir, scratch, cd + missing.string() + " && ");
        EXPECT_EQ(result.status, 1) << dir;
        EXPECT_EQ(result.err, "morvane-cli: Cannot open file \"" + (missing / "fams.txt").string() + "\". "
                                  + MORVANE_SYSTEM_REASON("No such file or directory", ERROR_FILE_NOT_FOUND) + "\n")
            << dir;
    }
}

// The current folder is removed before the program runs, so resolving relative paths fails, both
// for the lists and for a relative --export file, even when --dir itself is absolute.
TEST(CliPathsTest, ACurrentFolderThatIsGoneIsAnErrorForTheListsAndTheExportAlike)
{
    MORVANE_SKIP_ON_WINDOWS("a current folder that has been deleted");
    TempDir scratch;
    const std::filesystem::path gone = scratch.path() / "gone";
    std::filesystem::create_directories(gone);
    for (const char* args : {"", "--export matches.tsv", "--dir " MORVANE_SAMPLES " --export matches.tsv"}) {
        // The shell removes the folder it has just entered, leaving the program a current folder
        // that no longer exists.
        const CliResult result = runCli(args, scratch, "cd " + gone.string() + " && rmdir " + gone.string() + " && ");
        EXPECT_EQ(result.status, 1) << args;
        EXPECT_TRUE(result.err.starts_with("morvane-cli: ")) << args << ": " << result.err;
        // The folder is made again, as the next round's cd needs it.
        std::filesystem::create_directories(gone);
    }
}

} // namespace
} // namespace morvane
