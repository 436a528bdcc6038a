// morvane-cli, run as a user would run it.

#include "tests/cli_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace morvane {
namespace {

class CliTest : public testing::Test {
protected:
    CliTest()
    {
        copyListFiles(std::filesystem::path(MORVANE_FIXTURES) / "small", lists.path());
    }
    CliResult run(const std::string& args) { return runCli(args + " --dir " + lists.path().string(), scratch); }

    TempDir lists;
    TempDir scratch;
};

TEST_F(CliTest, PrintsTheSummaryAndWritesThePages)
{
    const CliResult result = run("");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Фамилий: 4\nИмён: 4\nОтчеств: 3\nНайдено соответствий: 4\n"
                          "Методом 1:2\nМетодом 2:1\nМетодом 3:1\n");
    EXPECT_EQ(result.err, "") << "no progress line when stderr is no terminal";
    EXPECT_TRUE(std::filesystem::exists(lists.path() / "out" / "fam_nam_sur_200.html"));
}

TEST_F(CliTest, NoListsCountsWithoutLetterPages)
{
    const CliResult result = run("--no-lists");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Найдено соответствий: 4\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(lists.path() / "out" / "index.html"));
    EXPECT_FALSE(std::filesystem::exists(lists.path() / "out" / "fam_nam_sur_200.html"));
}

TEST_F(CliTest, AMissingListFailsBeforeAnythingIsWritten)
{
    std::filesystem::remove(lists.path() / "names.txt");
    const CliResult result = run("");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "morvane-cli: Cannot open file \"" + (lists.path() / "names.txt").string()
                              + "\". No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(lists.path() / "out"));
}

TEST_F(CliTest, AFileErrorDuringTheRunFails)
{
    std::ofstream(lists.path() / "out") << "a file where the folder should be";
    const CliResult result = run("");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "") << "no summary for a run that failed";
    EXPECT_EQ(result.err, "morvane-cli: Cannot create file \"" + (lists.path() / "out" / "index.html").string()
                              + "\". Not a directory\n");
}

TEST_F(CliTest, AnInterruptStopsTheRunLikeTheCancelButton)
{
    // A billion Combinations without a match, each patronymic reaching past the cut so that
    // every one must be looked at: minutes of work unless stopped.
    writeListFile(lists.path() / "fams.txt", std::vector<std::string>(1000, "x"));
    writeListFile(lists.path() / "names.txt", std::vector<std::string>(1000, "y"));
    writeListFile(lists.path() / "otch.txt", std::vector<std::string>(1000, std::string(300, 'z')));
    const CliResult result = runCli("--dir " + lists.path().string(), scratch, "timeout --preserve-status -s INT 0.5 ");
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_EQ(result.out, "Фамилий: 1000\nИмён: 1000\nОтчеств: 1000\nНайдено соответствий: 0\n"
                          "Методом 1:0\nМетодом 2:0\nМетодом 3:0\n");
    const std::string index = readFile(lists.path() / "out" / "index.html");
    EXPECT_TRUE(index.ends_with("</body></html>\r\n")) << "the summary is written after a stop";
}

TEST_F(CliTest, OnATerminalAProgressLineIsDrawnAndClearedAtTheEnd)
{
    if (std::system("command -v script >/dev/null") != 0)
        GTEST_SKIP() << "no script(1) here to give the program a terminal";
    writeListFile(lists.path() / "fams.txt", std::vector<std::string>(1000, "x"));
    writeListFile(lists.path() / "names.txt", std::vector<std::string>(1000, "y"));
    writeListFile(lists.path() / "otch.txt", std::vector<std::string>(1000, std::string(300, 'z')));
    // script(1) runs the command on a terminal of its own and copies what it shows to stdout.
    const std::string command = "script -qfec 'timeout --preserve-status -s INT 0.5 " MORVANE_CLI " --dir "
                                + lists.path().string() + "' /dev/null >" + (scratch.path() / "terminal").string();
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 130);
    const std::string shown = readFile(scratch.path() / "terminal");
    EXPECT_TRUE(shown.starts_with("\r\033[KФамилий: 0 из 1000, найдено: 0, прошло 0:00, осталось ?")) << shown;
    EXPECT_NE(shown.find("\r\033[KФамилий: 1000\r\n"), std::string::npos) << "the line is cleared before the summary";
}

TEST(CliCommandLineTest, BadArgumentsGiveUsageAndStatus2)
{
    TempDir scratch;
    for (const char* args : {"--frobnicate", "--dir", "extra"}) {
        const CliResult result = runCli(args, scratch);
        EXPECT_EQ(result.status, 2) << args;
        EXPECT_NE(result.err.find("Usage: morvane-cli"), std::string::npos) << args;
        EXPECT_EQ(result.out, "") << args;
    }
}

TEST(CliCommandLineTest, HelpAndVersion)
{
    TempDir scratch;
    EXPECT_EQ(runCli("--version", scratch).out, "morvane-cli 1.0.0.0\n");
    const CliResult help = runCli("--help", scratch);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, 18), "Usage: morvane-cli");
}

} // namespace
} // namespace morvane
