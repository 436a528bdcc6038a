// morvane-cli stopped by signals and limits, seen from the process that started it.

#include "tests/support/case_name.h"
#include "tests/support/cli_runner.h"
#include "tests/support/slow_lists.h"
#include "tests/support/stop_bound.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <vector>

namespace morvane {
namespace {

// The whole stdout a stopped run over the default slow lists must print: its entry counts and zero
// matches under every method, which lets the text be compared exactly wherever the stop lands.
const std::string kSlowListsSummary = "Фамилий: 20000\nИмён: 20000\nОтчеств: 100\nНайдено соответствий: 0\n"
                                      "Методом 1:0\nМетодом 2:0\nМетодом 3:0\n";

// One way of stopping a run: the signals the child starts out ignoring, the signals then sent to
// its process group, and the signal its wait status must name.
struct StopCase {
    const char* name;
    std::vector<int> ignoredAtStart;
    std::vector<int> sent; // in this order
    // When the first signal sent is one the child ignores, this is the later signal, the one that
    // actually ends it.
    int endedBy;
};

// gtest prints a parameter through this, so a failing case is shown by its name.
std::ostream& operator<<(std::ostream& out, const StopCase& stop) { return out << stop.name; }

class CliStopTest : public testing::TestWithParam<StopCase> {};

TEST_P(CliStopTest, TheRunStopsWritesItsSummaryAndEndsByTheSignal)
{
    TempDir lists;
    TempDir scratch;
    writeSlowLists(lists.path());
    // ignoredAtStart reaches ChildProcess, which sets those signals to SIG_IGN after restoring the
    // defaults, as a background job or nohup would leave them.
    ChildProcess cli({MORVANE_CLI, "--dir", lists.path().string()}, scratch, GetParam().ignoredAtStart);
    // Signals go out only once the run has created its out folder, so they arrive during the
    // search and not during start-up.
    ASSERT_TRUE(waitFor(lists.path() / "out")) << "the run did not start";
    for (int signalNumber : GetParam().sent) {
        // A moment for the program to act on a signal before the next: sent together, signals
        // may all reach the handler before it can tell them apart.
        if (signalNumber != GetParam().sent.front())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cli.send(signalNumber);
    }
    // wait has no time limit, unlike the half-second test below; this test checks how the run
    // ends, not how fast.
    const int status = cli.wait();

    // A normal exit here would mean the signal was turned into an exit status; the status and
    // stderr are printed to show what happened instead.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << "; " << cli.err();
    EXPECT_EQ(WTERMSIG(status), GetParam().endedBy);
    // The summary must already be on stdout even though the process dies of the signal.
    EXPECT_EQ(cli.out(), kSlowListsSummary) << "the summary is printed before the end";
    // The stop note names how many surnames were searched, any number, out of the 20000 in the
    // slow lists.
    EXPECT_TRUE(std::regex_match(cli.err(), std::regex("morvane-cli: Stopped after [0-9]+ of 20000 surnames\n")))
        << cli.err();
    // A stopped run still finishes index.html, down to its CRLF-terminated closing tags.
    EXPECT_TRUE(readFile(lists.path() / "out" / "index.html").ends_with("</body></html>\r\n"))
        << "the index is written to its end";
}

// The empty prefix and CaseName give the cases bare names. In the two ignored cases the first
// signal sent must have no effect, so only the SIGTERM that follows ends the run.
INSTANTIATE_TEST_SUITE_P(, CliStopTest, testing::Values(
    StopCase{"Interrupt", {}, {SIGINT}, SIGINT},
    StopCase{"Termination", {}, {SIGTERM}, SIGTERM},
    StopCase{"ClosedTerminal", {}, {SIGHUP}, SIGHUP},
    // A background job and nohup: what the parent ignores stays ignored; termination still stops.
    StopCase{"InterruptIgnoredByTheParent", {SIGINT}, {SIGINT, SIGTERM}, SIGTERM},
    StopCase{"HangUpIgnoredByTheParent", {SIGHUP}, {SIGHUP, SIGTERM}, SIGTERM}), CaseName());

class CliInterruptTest : public testing::TestWithParam<SlowShape> {};

// Ctrl-C in any phase of a run over any slow shape, the largest lists with the lists off among
// them: the process ends within half a second of the signal, its summary written.
TEST_P(CliInterruptTest, EndsWithinHalfASecond)
{
    TempDir lists;
    TempDir scratch;
    // Each SlowShape writes its own lists; the ones with listsOff are run with --no-lists.
    const SlowShape& shape = GetParam();
    writeSlowLists(lists.path(), shape);
    std::vector<std::string> args{MORVANE_CLI, "--dir", lists.path().string()};
    if (shape.listsOff)
        args.push_back("--no-lists");
    ChildProcess cli(args, scratch);
    ASSERT_TRUE(waitFor(lists.path() / "out")) << "the run did not start";
    // The clock starts just before the signal, so ms covers the program's reaction and the wait,
    // not start-up.
    const auto sent = std::chrono::steady_clock::now();
    cli.send(SIGINT);
    const int status = cli.wait();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();

    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << "; " << cli.err();
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    // kStopBound is the allowed time from Ctrl-C to the end of the process.
    EXPECT_LT(ms, kStopBound.count()) << "ms from Ctrl-C to the end";
    EXPECT_TRUE(readFile(lists.path() / "out" / "index.html").ends_with("</body></html>\r\n"));
}

// The lambda names each instance after its shape.
INSTANTIATE_TEST_SUITE_P(Shapes, CliInterruptTest, testing::ValuesIn(slowShapes()),
                         [](const testing::TestParamInfo<SlowShape>& shape) { return std::string(shape.param.name); });

TEST(CliSignalsTest, CtrlCStopsAShellLoopOverFolders)
{
    TempDir first;
    TempDir second;
    TempDir scratch;
    writeSlowLists(first.path());
    writeSlowLists(second.path());
    // MORVANE_CLI is a string literal, so it joins the neighbouring literals; "echo next" runs
    // only if the loop survives the first program.
    const std::string loop = "for dir in " + first.path().string() + " " + second.path().string()
                             + "; do " MORVANE_CLI " --dir \"$dir\"; echo next; done";
    ChildProcess shell({"/bin/bash", "-c", loop}, scratch);
    ASSERT_TRUE(waitFor(first.path() / "out"));
    // The signal reaches bash and the program alike, as one process group; bash stops the loop
    // only when its child itself ends by SIGINT, not with an exit status.
    shell.send(SIGINT);
    const int status = shell.wait();

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "the shell ended with " << status;
    // A "next" line after the summary, or a second summary, would show the loop went on.
    EXPECT_EQ(shell.out(), kSlowListsSummary) << "the loop went on";
    EXPECT_FALSE(std::filesystem::exists(second.path() / "out")) << "the loop went on";
}

TEST(CliSignalsTest, TheJsonSummarySaysTheRunWasStopped)
{
    TempDir lists;
    TempDir scratch;
    writeSlowLists(lists.path());
    ChildProcess cli({MORVANE_CLI, "--json", "--dir", lists.path().string()}, scratch);
    ASSERT_TRUE(waitFor(lists.path() / "out"));
    cli.send(SIGTERM);
    const int status = cli.wait();
    ASSERT_TRUE(WIFSIGNALED(status));

    // All of stdout must parse as one JSON document; any text around it makes parse throw.
    const nlohmann::json summary = nlohmann::json::parse(cli.out());
    EXPECT_EQ(summary["stopped"], true);
    EXPECT_EQ(summary["entries"]["surnames"], 20000);
    // The count in the stop note and surnamesSearched must be the same number.
    EXPECT_EQ(cli.err(), "morvane-cli: Stopped after " + std::to_string(summary["surnamesSearched"].get<int>())
                             + " of 20000 surnames\n");
    // Fewer than all 20000 surnames searched confirms the run was cut short.
    EXPECT_LT(summary["surnamesSearched"], 20000);
}

TEST(CliSignalsTest, AFileSizeLimitIsAWriteError)
{
    TempDir lists;
    TempDir scratch;
    copyListFiles(MORVANE_SAMPLES, lists.path());
    // ulimit -f caps the size of files the shell's children write; going past it raises SIGXFSZ,
    // whose default action would end the process, so status 1 shows the limit was reported as a
    // write error.
    const CliResult result = runCli("--dir " + lists.path().string(), scratch, "ulimit -f 64; ");
    EXPECT_EQ(result.status, 1) << "not ended by SIGXFSZ";
    EXPECT_TRUE(result.err.starts_with("morvane-cli: Cannot write file \"" + (lists.path() / "out").string()))
        << result.err;
    // The reason text is the system's message for EFBIG.
    EXPECT_TRUE(result.err.ends_with("\". File too large\n")) << result.err;
}

} // namespace
} // namespace morvane
