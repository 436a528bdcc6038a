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

struct CommandLine {
    const char* args; // "{dir}" stands for a folder holding the small lists
    int status;
    bool onStdout; // where firstLine is printed
    const char* firstLine;
};

std::ostream& operator<<(std::ostream& out, const CommandLine& line) { return out << line.args; }

class CliCommandLineTest : public testing::TestWithParam<CommandLine> {};

TEST_P(CliCommandLineTest, StatusAndFirstLine)
{
    TempDir lists;
    TempDir scratch;
    copyListFiles(std::filesystem::path(MORVANE_FIXTURES) / "small", lists.path());
    std::string args = GetParam().args;
    if (const auto at = args.find("{dir}"); at != std::string::npos)
        args.replace(at, 5, lists.path().string());

    const CliResult result = runCli(args, scratch);
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    const std::string& printed = GetParam().onStdout ? result.out : result.err;
    EXPECT_EQ(printed.substr(0, printed.find('\n')), GetParam().firstLine);
    if (GetParam().status == 2) {
        EXPECT_EQ(result.err, GetParam().firstLine + std::string("\nTry 'morvane-cli --help'.\n"))
            << "a mistake is named in one line";
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(lists.path() / "out")) << "nothing runs after a mistake";
    }
}

constexpr const char* kSummaryStart = "Фамилий: 4";
constexpr const char* kHelpStart = "Usage: morvane-cli [OPTION]...";
constexpr const char* kVersion = "morvane-cli 1.0.0.0";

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
    CommandLine{"-d {dir} --encoding=auto", 0, false, "morvane-cli: fams.txt read as Windows-1251"},
    CommandLine{"-d {dir} --encoding=auto -q", 0, true, kSummaryStart},
    CommandLine{"-d {dir} --encoding=auto --quiet", 0, false, ""},
    CommandLine{"--check -d {dir}", 4, true, "fams.txt:2: : empty entry"},
    CommandLine{"-h", 0, true, kHelpStart},
    CommandLine{"--help", 0, true, kHelpStart},
    CommandLine{"--help --frobnicate", 0, true, kHelpStart},
    CommandLine{"-V", 0, true, kVersion},
    CommandLine{"--version", 0, true, kVersion},
    CommandLine{"--ver", 0, true, kVersion}));

INSTANTIATE_TEST_SUITE_P(Refused, CliCommandLineTest, testing::Values(
    CommandLine{"--frobnicate", 2, false, "morvane-cli: unknown option '--frobnicate'"},
    CommandLine{"--frobnicate=1", 2, false, "morvane-cli: unknown option '--frobnicate'"},
    CommandLine{"-x", 2, false, "morvane-cli: unknown option '-x'"},
    CommandLine{"-qx", 2, false, "morvane-cli: unknown option '-x'"},
    CommandLine{"--dir", 2, false, "morvane-cli: option '--dir' needs a value"},
    CommandLine{"-d", 2, false, "morvane-cli: option '-d' needs a value"},
    CommandLine{"--enc", 2, false, "morvane-cli: option '--encoding' needs a value"},
    CommandLine{"--dir ''", 2, false, "morvane-cli: the folder of --dir is empty"},
    CommandLine{"--dir=", 2, false, "morvane-cli: the folder of --dir is empty"},
    CommandLine{"-d ''", 2, false, "morvane-cli: the folder of --dir is empty"},
    CommandLine{"--encoding latin-1 -d {dir}", 2, false,
                "morvane-cli: unknown encoding 'latin-1'; use windows-1251, utf-8, koi8-r or auto"},
    CommandLine{"--help=yes", 2, false, "morvane-cli: option '--help' takes no value"},
    CommandLine{"--no-lists=1 -d {dir}", 2, false, "morvane-cli: option '--no-lists' takes no value"},
    CommandLine{"extra", 2, false, "morvane-cli: unexpected argument 'extra'"},
    CommandLine{"-d {dir} extra", 2, false, "morvane-cli: unexpected argument 'extra'"},
    CommandLine{"-d {dir} -- --check", 2, false, "morvane-cli: unexpected argument '--check'"},
    CommandLine{"-d {dir} --frobnicate --help", 2, false, "morvane-cli: unknown option '--frobnicate'"}));

TEST(CliPathsTest, MessagesNameFilesByAbsolutePaths)
{
    TempDir scratch;
    const std::filesystem::path missing = scratch.path() / "missing";
    std::filesystem::create_directories(missing / "sub");
    for (const char* dir : {"", "--dir .", "--dir ./sub/..", "--dir ../missing/"}) {
        const CliResult result = runCli(dir, scratch, "cd " + missing.string() + " && ");
        EXPECT_EQ(result.status, 1) << dir;
        EXPECT_EQ(result.err, "morvane-cli: Cannot open file \"" + (missing / "fams.txt").string()
                                  + "\". No such file or directory\n")
            << dir;
    }
}

} // namespace
} // namespace morvane
