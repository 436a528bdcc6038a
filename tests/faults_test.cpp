// morvane-cli against faults and hostile input: every failure ends with a clear message, and
// nothing already written is lost or corrupted.

#include "lists/input_lists.h"
#include "scoring/score.h"
#include "tests/support/case_name.h"
#include "tests/support/cli_runner.h"
#include "tests/support/cp1251.h"
#include "tests/support/slow_lists.h"
#include "tests/support/stop_bound.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace morvane {
namespace {

using Lines = std::vector<std::string>;

bool isRoot()
{
    return geteuid() == 0;
}

/// A small file system of its own over a test's folder, where the test may mount one.
class TmpfsMount {
public:
    TmpfsMount(const std::filesystem::path& where, const std::string& options)
        : m_where(where)
    {
        m_mounted = isRoot()
                    && std::system(("mount -t tmpfs -o " + options + " tmpfs " + where.string() + " 2>/dev/null").c_str())
                           == 0;
    }
    ~TmpfsMount()
    {
        if (m_mounted && std::system(("umount " + m_where.string()).c_str()) != 0)
            ADD_FAILURE() << "cannot unmount " << m_where;
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return m_mounted; }

private:
    std::filesystem::path m_where;
    bool m_mounted = false;
};

const std::filesystem::path kSamples = MORVANE_SAMPLES;

TEST(FaultsTest, AReadOnlyProgramFolderEndsTheRunWithTheFileError)
{
    TempDir dir;
    TempDir scratch;
    TmpfsMount mount(dir.path(), "size=1m");
    copyListFiles(kSamples, dir.path());
    if (mount.mounted()) {
        ASSERT_EQ(std::system(("mount -o remount,ro " + dir.path().string()).c_str()), 0);
    } else if (isRoot()) {
        GTEST_SKIP() << "running as root where no file system can be mounted: no folder is read-only to root";
    } else {
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }

    const CliResult result = runCli("--dir " + dir.path().string(), scratch);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "") << "no summary for a run that failed";
    EXPECT_EQ(result.err, "morvane-cli: Cannot create folder \"" + (dir.path() / "out").string() + "\". "
                              + (mount.mounted() ? "Read-only file system" : "Permission denied") + "\n");
}

TEST(FaultsTest, AFullDiskEndsTheRunAndEveryPageKeepsItsWholeLines)
{
    TempDir whole;
    TempDir scratch;
    copyListFiles(kSamples, whole.path());
    ASSERT_EQ(runCli("--dir " + whole.path().string(), scratch).status, 0);

    // The full run writes some 15 MB of pages: a 2 MB file system, or else a 2 MB limit on the
    // size of a file, runs out in the middle of it.
    TempDir dir;
    TmpfsMount mount(dir.path(), "size=2m");
    copyListFiles(kSamples, dir.path());
    const std::string limit = mount.mounted() ? "" : "trap '' XFSZ; ulimit -f 4096; ";
    const CliResult result = runCli("--dir " + dir.path().string(), scratch, limit);

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("morvane-cli: Cannot write file \"")) << result.err;
    EXPECT_NE(result.err.find(mount.mounted() ? "No space left on device" : "File too large"), std::string::npos)
        << result.err;

    std::size_t letterPages = 0;
    for (const std::string& name : fileNames(dir.path() / "out")) {
        const std::string written = readFile(dir.path() / "out" / name);
        const std::string complete = readFile(whole.path() / "out" / name);
        EXPECT_EQ(complete.substr(0, written.size()), written) << name << " holds only what the whole run wrote";
        if (name.starts_with("fam_nam_sur_")) {
            ++letterPages;
            EXPECT_TRUE(written.empty() || written.ends_with("\r\n")) << name << " ends with a whole line";
        }
    }
    EXPECT_GT(letterPages, 0u);
}

// The index is open for the whole run; under a limit on a file's size that its summary passes,
// it keeps the head it had in place and the summary's whole lines, and the error names it as the
// user knows it, never a temporary name.
TEST(FaultsTest, AFileSizeLimitCutsTheIndexBackToItsLastWholeLine)
{
    TempDir whole;
    TempDir scratch;
    // Иванов after every byte that is a first letter of its own and scores nothing, each a match
    // with Иван Павлович: an index of a hundred and more lines.
    std::string fams;
    for (int code = 1; code < 256; ++code) {
        const auto byte = static_cast<unsigned char>(code);
        if (code != '\r' && code != '\n' && foldLetter(byte) == byte && letterNumber(byte) == 0)
            fams += static_cast<char>(byte) + toCp1251("Иванов") + "\r\n";
    }
    writeFile(whole.path() / "fams.txt", fams);
    writeListFile(whole.path() / "names.txt", {toCp1251("Иван")});
    writeListFile(whole.path() / "otch.txt", {toCp1251("Павлович")});
    ASSERT_EQ(runCli("--no-lists --dir " + whole.path().string(), scratch).status, 0);
    const std::string index = readFile(whole.path() / "out" / "index.html");
    std::uintmax_t otherPages = 0;
    for (const std::string& name : fileNames(whole.path() / "out")) {
        if (name != "index.html")
            otherPages = std::max(otherPages, std::filesystem::file_size(whole.path() / "out" / name));
    }
    // In blocks of 512 bytes, as the shell's ulimit -f counts: room for every other page, not the index.
    const std::uintmax_t blocks = otherPages / 512 + 1;
    ASSERT_LT(blocks * 512, index.size() - 100) << "the index must be the one page past the limit";

    TempDir dir;
    for (const char* list : kListFileNames)
        std::filesystem::copy_file(whole.path() / list, dir.path() / list);
    const CliResult result =
        runCli("--no-lists --dir " + dir.path().string(), scratch, "ulimit -f " + std::to_string(blocks) + "; ");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "morvane-cli: Cannot write file \"" + (dir.path() / "out" / "index.html").string()
                              + "\". File too large\n");
    const std::string written = readFile(dir.path() / "out" / "index.html");
    EXPECT_EQ(index.substr(0, written.size()), written);
    EXPECT_TRUE(written.ends_with("\r\n")) << written.substr(written.size() - std::min<std::size_t>(40, written.size()));
    EXPECT_GT(written.size(), index.find("<font size=4>")) << "the summary's whole lines are kept";
    for (const std::string& name : fileNames(dir.path() / "out"))
        EXPECT_FALSE(name.ends_with(".part")) << name;
}

struct UnreadableCase {
    const char* name;
    const char* reason;
    void (*make)(const std::filesystem::path&);
};

class UnreadableListTest : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableListTest, IsTheOpenErrorWithTheSystemsReason)
{
    if (GetParam().reason == std::string("Permission denied") && isRoot())
        GTEST_SKIP() << "every file is readable to root";
    TempDir dir;
    TempDir scratch;
    copyListFiles(kSamples, dir.path());
    const std::filesystem::path names = dir.path() / "names.txt";
    GetParam().make(names);

    const CliResult result = runCli("--dir " + dir.path().string(), scratch);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "morvane-cli: Cannot open file \"" + names.string() + "\". " + GetParam().reason + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out")) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableListTest,
    testing::Values(UnreadableCase{"Directory", "Is a directory",
                                   [](const std::filesystem::path& path) {
                                       std::filesystem::remove(path);
                                       std::filesystem::create_directory(path);
                                   }},
                    UnreadableCase{"NoReadPermission", "Permission denied",
                                   [](const std::filesystem::path& path) {
                                       std::filesystem::permissions(path, std::filesystem::perms::none);
                                   }}),
    CaseName());

TEST(FaultsTest, AMillionEntriesAndATenMegabyteEntryRunWithoutTrouble)
{
    TempDir dir;
    TempDir scratch;
    std::vector<std::string> fams(1'000'000, "x");
    // Cut to its first 255 bytes, this one is a match.
    const std::string match = toCp1251("Иванов Иван Павлович");
    fams.push_back(match + std::string(10'000'000, 'x'));
    writeListFile(dir.path() / "fams.txt", fams);
    writeListFile(dir.path() / "names.txt", {toCp1251("Иван")});
    writeListFile(dir.path() / "otch.txt", {toCp1251("Павлович")});

    const CliResult result = runCli("--dir " + dir.path().string(), scratch);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Фамилий: 1000001\nИмён: 1\nОтчеств: 1\nНайдено соответствий: 1\n"
                          "Методом 1:1\nМетодом 2:0\nМетодом 3:0\n");
    const std::string page = readFile(dir.path() / "out" / "fam_nam_sur_200.html");
    EXPECT_NE(page.find("<li><b>" + match + std::string(235, 'x') + "</b>"), std::string::npos);
    EXPECT_GT(std::filesystem::file_size(dir.path() / "out" / "fams.htm"), 12'000'000u);
}

// Out of memory at any moment of a run is a message saying what was being done, never a bare
// std::bad_alloc or an abort. The run is held to a limit on its address space that grows from
// the least at which the program starts to one at which the run is whole, so that it runs out
// while reading the list, while counting or searching, and wherever else memory is taken.
TEST(FaultsTest, OutOfMemorySaysWhatWasBeingDone)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit here leaves";
    TempDir dir;
    TempDir scratch;
    // A million empty surnames: a 1 MB list whose search takes many times its bytes.
    writeFile(dir.path() / "fams.txt", std::string(1'000'000, '\n'));
    writeListFile(dir.path() / "names.txt", {"x"});
    writeListFile(dir.path() / "otch.txt", {"y"});
    const auto limited = [&](int kilobytes, const std::string& args) {
        return runCli(args, scratch, "ulimit -v " + std::to_string(kilobytes) + "; ");
    };
    int least = 1024;
    while (least < 256 * 1024 && limited(least, "--version").status != 0)
        least += 256;
    ASSERT_EQ(limited(least, "--version").status, 0) << "the program does not start under 256 MB";

    const std::regex named(R"re(morvane-cli: (Cannot read file "[^"]*fams\.txt"|Cannot count the matches|Cannot search the lists|Cannot write file "[^"]*")\. Not enough memory\n)re");
    for (const std::string lists : {"--no-lists", ""}) {
        std::set<std::string> doing;
        int kilobytes = least;
        for (;; kilobytes += 1024) {
            ASSERT_LT(kilobytes, least + 256 * 1024) << "no run of " << lists << " finished under 256 MB more";
            std::filesystem::remove_all(dir.path() / "out");
            const CliResult result = limited(kilobytes, "--dir " + dir.path().string() + " " + lists);
            if (result.status == 0)
                break;
            std::smatch match;
            EXPECT_EQ(result.status, 1) << kilobytes << " KB: " << result.err;
            ASSERT_TRUE(std::regex_match(result.err, match, named)) << kilobytes << " KB: " << result.err;
            doing.insert(match[1].str().substr(0, match[1].str().find(" \"")));
        }
        EXPECT_TRUE(doing.contains("Cannot read file")) << lists;
        EXPECT_TRUE(doing.contains(lists.empty() ? "Cannot search the lists" : "Cannot count the matches")) << lists;
        EXPECT_NE(limited(kilobytes, "--dir " + dir.path().string() + " " + lists).out.find("Фамилий: 1000000\n"),
                  std::string::npos);
    }
}

TEST(FaultsTest, HostileNamesAreEscapedInEveryPageAndReachNoPath)
{
    TempDir dir;
    TempDir scratch;
    const std::string ivanov = toCp1251("Иванов"); // with Иван Павлович, 666 under method 1
    writeListFile(dir.path() / "fams.txt", {"<script>alert(1)</script>" + ivanov, "&" + ivanov, "\"" + ivanov,
                                            "../" + ivanov, "/" + ivanov, "..\\" + ivanov});
    writeListFile(dir.path() / "names.txt", {toCp1251("Иван")});
    writeListFile(dir.path() / "otch.txt", {toCp1251("Павлович")});

    const CliResult result = runCli("--dir " + dir.path().string(), scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Найдено соответствий: 6\n"), std::string::npos);

    EXPECT_EQ(fileNames(dir.path()), (std::set<std::string>{"fams.txt", "names.txt", "otch.txt", "out"}));
    EXPECT_EQ(fileNames(dir.path() / "out"),
              (std::set<std::string>{".morvane.lock", "index.html", "fams.htm", "names.htm", "surs.htm", "fam_nam_sur_34.html",
                                     "fam_nam_sur_38.html", "fam_nam_sur_46.html", "fam_nam_sur_47.html",
                                     "fam_nam_sur_60.html", "v1_d.htm", "v2_d.htm", "v3_d.htm"}));
    for (const std::string& name : fileNames(dir.path() / "out")) {
        const std::string page = readFile(dir.path() / "out" / name);
        EXPECT_EQ(page.find("<script>"), std::string::npos) << name;
        EXPECT_EQ(page.find("\"" + ivanov), std::string::npos) << name;
        EXPECT_EQ(page.find("&" + ivanov), std::string::npos) << name;
    }
    EXPECT_NE(readFile(dir.path() / "out" / "fams.htm").find("&lt;script&gt;alert(1)&lt;/script&gt;" + ivanov + "<br>"),
              std::string::npos);
    const std::string index = readFile(dir.path() / "out" / "index.html");
    EXPECT_NE(index.find("target=\"_blank\">&quot;</a>"), std::string::npos);
    EXPECT_NE(index.find("target=\"_blank\">&amp;</a>"), std::string::npos);
    EXPECT_NE(index.find("target=\"_blank\">&lt;</a>"), std::string::npos);
    EXPECT_NE(readFile(dir.path() / "out" / "fam_nam_sur_38.html").find("<h2>&amp;</h2>"), std::string::npos);
}

// Fills a pipe to the brim, so that the next write into it waits until it is read. Returns the
// number of bytes it holds.
std::size_t fillPipe(int writeEnd)
{
    const int flags = fcntl(writeEnd, F_GETFL);
    fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
    const std::string chunk(4096, '.');
    std::size_t filled = 0;
    for (ssize_t written; (written = write(writeEnd, chunk.data(), chunk.size())) > 0;)
        filled += static_cast<std::size_t>(written);
    fcntl(writeEnd, F_SETFL, flags);
    return filled;
}

// What comes out of a pipe until its writers close it, or until it stays quiet for 10 s.
std::string readAll(int readEnd)
{
    std::string text;
    char buffer[4096];
    pollfd ready{readEnd, POLLIN, 0};
    for (ssize_t size; poll(&ready, 1, 10'000) > 0 && (size = read(readEnd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(size));
    return text;
}

// Waits, at most 30 s, until a page ends with its closing line.
bool pageBecomesWhole(const std::filesystem::path& page)
{
    for (int i = 0; i < 3000; ++i) {
        std::error_code missing;
        if (std::filesystem::exists(page, missing) && readFile(page).ends_with("</body></html>\r\n"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(FaultsTest, ASecondInterruptEndsTheProgramAtOnce)
{
    TempDir dir;
    TempDir scratch;
    writeSlowLists(dir.path());

    // Standard output is a full pipe: after the first interrupt the program stops the run,
    // writes the index page and then waits to print the summary, until the second interrupt
    // ends it. A program that let the second one pass would print the summary once the pipe is
    // read.
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    const std::size_t filled = fillPipe(pipeEnds[1]);
    ChildProcess cli({MORVANE_CLI, "--dir", dir.path().string()}, scratch, {}, pipeEnds[1]);
    close(pipeEnds[1]);

    // The list pages are written once the run has begun, and with it the handling of interrupts.
    ASSERT_TRUE(pageBecomesWhole(dir.path() / "out" / "surs.htm")) << cli.err();
    cli.send(SIGINT);
    ASSERT_TRUE(pageBecomesWhole(dir.path() / "out" / "index.html")) << "the first interrupt did not end the run";
    cli.send(SIGINT);
    // The pipe is read only once the program has ended, or had the time to: a write woken by
    // the reading could still slip the summary in before the interrupt ends the program.
    cli.endsWithin(std::chrono::seconds(2));
    const std::string out = readAll(pipeEnds[0]);
    close(pipeEnds[0]);
    ASSERT_TRUE(cli.endsWithin(std::chrono::seconds(10)));

    // The program went no further: it neither printed the summary nor tried to, which a write
    // broken off by the interrupt would report. The note of the stop may have come before.
    EXPECT_EQ(out.substr(filled), "") << "the summary was printed after the second interrupt";
    EXPECT_TRUE(std::regex_match(cli.err(), std::regex("(morvane-cli: Stopped after [0-9]+ of [0-9]+ surnames\n)?")))
        << cli.err();
    // Ended by the interrupt, or by an exit status that a shell shows the same way.
    const int raw = cli.wait();
    EXPECT_TRUE((WIFSIGNALED(raw) && WTERMSIG(raw) == SIGINT) || (WIFEXITED(raw) && WEXITSTATUS(raw) == 130))
        << "wait status " << raw;
    for (const char* page : {"fams.htm", "names.htm", "surs.htm", "index.html"})
        EXPECT_TRUE(readFile(dir.path() / "out" / page).ends_with("</body></html>\r\n")) << page;
}

} // namespace
} // namespace morvane
