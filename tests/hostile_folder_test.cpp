// morvane-cli in a folder someone has prepared against the user: links and folders at the
// page names, lists that are no files, a second run at the same time, few descriptors, a kill.
// Every case ends as planned, names what stopped it, and leaves the files outside out/ alone.

#include "tests/support/case_name.h"
#include "tests/support/cli_runner.h"
#include "scoring/score.h"
#include "lists/list_loading.h"
#include "tests/support/cp1251.h"
#include "tests/support/slow_lists.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <map>

namespace morvane {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(MORVANE_FIXTURES) / "small";
const std::string kVictim = "the user's own text\n";

/// Fills in "{dir}" (the lists' folder) and "{out}".
std::string expand(std::string text, const fs::path& dir)
{
    for (const auto& [key, value] : {std::pair{std::string("{dir}"), dir.string()},
                                     std::pair{std::string("{out}"), (dir / "out").string()}}) {
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    }
    return text;
}

struct Obstacle {
    const char* name;
    /// Plants the obstacle in the lists' folder `dir`; `victim` is a file of the user's elsewhere.
    void (*plant)(const fs::path& dir, const fs::path& victim);
    /// What morvane-cli says on stderr; empty for a run that goes through.
    const char* error;
};

void symlinkAt(const char* name, const fs::path& dir, const fs::path& victim)
{
    fs::create_directory(dir / "out");
    fs::create_symlink(victim, dir / "out" / name);
}

void hardLinkAt(const char* name, const fs::path& dir, const fs::path& victim)
{
    fs::create_directory(dir / "out");
    fs::create_hard_link(victim, dir / "out" / name);
}

void folderAt(const char* name, const fs::path& dir, const fs::path&)
{
    fs::create_directories(dir / "out" / name / "inside");
}

const Obstacle kObstacles[] = {
    {"SymlinkAtIndex", [](const fs::path& d, const fs::path& v) { symlinkAt("index.html", d, v); }, ""},
    {"SymlinkAtSurnamePage", [](const fs::path& d, const fs::path& v) { symlinkAt("fams.htm", d, v); }, ""},
    {"SymlinkAtNamePage", [](const fs::path& d, const fs::path& v) { symlinkAt("names.htm", d, v); }, ""},
    {"SymlinkAtPatronymicPage", [](const fs::path& d, const fs::path& v) { symlinkAt("surs.htm", d, v); }, ""},
    {"SymlinkAtLetterPage", [](const fs::path& d, const fs::path& v) { symlinkAt("fam_nam_sur_200.html", d, v); }, ""},
    {"DanglingSymlinkAtLetterPage",
     [](const fs::path& d, const fs::path& v) { symlinkAt("fam_nam_sur_209.html", d, v.string() + ".new"); }, ""},
    {"HardLinkAtIndex", [](const fs::path& d, const fs::path& v) { hardLinkAt("index.html", d, v); }, ""},
    {"HardLinkAtSurnamePage", [](const fs::path& d, const fs::path& v) { hardLinkAt("fams.htm", d, v); }, ""},
    {"HardLinkAtLetterPage", [](const fs::path& d, const fs::path& v) { hardLinkAt("fam_nam_sur_60.html", d, v); }, ""},
    // The temporary names of an earlier version, fixed and so easy to block; today's are new every run.
    {"SymlinkAtTemporaryName", [](const fs::path& d, const fs::path& v) { symlinkAt(".index.html.part", d, v); }, ""},
    {"FolderAtIndexTemporaryName", [](const fs::path& d, const fs::path& v) { folderAt(".index.html.part", d, v); }, ""},
    {"FolderAtSurnamePageTemporaryName",
     [](const fs::path& d, const fs::path& v) { folderAt(".fams.htm.part", d, v); }, ""},
    {"FolderAtNamePageTemporaryName", [](const fs::path& d, const fs::path& v) { folderAt(".names.htm.part", d, v); },
     ""},
    {"FifoAtPatronymicPageTemporaryName",
     [](const fs::path& d, const fs::path&) {
         fs::create_directory(d / "out");
         ASSERT_EQ(mkfifo((d / "out" / ".surs.htm.part").c_str(), 0644), 0);
     },
     ""},
    {"SymlinkAtLockFile", [](const fs::path& d, const fs::path& v) { symlinkAt(".morvane.lock", d, v); },
     "Cannot create file \"{out}/.morvane.lock\". Too many levels of symbolic links"},
    {"FolderAtIndex", [](const fs::path& d, const fs::path& v) { folderAt("index.html", d, v); },
     "Cannot create file \"{out}/index.html\". Is a directory"},
    {"FolderAtListPage", [](const fs::path& d, const fs::path& v) { folderAt("surs.htm", d, v); },
     "Cannot create file \"{out}/surs.htm\". Is a directory"},
    {"FolderAtLetterPage", [](const fs::path& d, const fs::path& v) { folderAt("fam_nam_sur_32.html", d, v); },
     "Cannot create file \"{out}/fam_nam_sur_32.html\". Is a directory"},
    {"FifoAtLetterPage",
     [](const fs::path& d, const fs::path&) {
         fs::create_directory(d / "out");
         ASSERT_EQ(mkfifo((d / "out" / "fam_nam_sur_200.html").c_str(), 0644), 0);
     },
     "Cannot create file \"{out}/fam_nam_sur_200.html\". It is not a regular file"},
    {"FifoAsList",
     [](const fs::path& d, const fs::path&) {
         fs::remove(d / "names.txt");
         ASSERT_EQ(mkfifo((d / "names.txt").c_str(), 0644), 0);
     },
     "Cannot open file \"{dir}/names.txt\". It is not a regular file"},
    {"DeviceAsList",
     [](const fs::path& d, const fs::path&) {
         fs::remove(d / "otch.txt");
         fs::create_symlink("/dev/zero", d / "otch.txt");
     },
     "Cannot open file \"{dir}/otch.txt\". It is not a regular file"},
    {"NulFirstList", [](const fs::path& d, const fs::path&) { writeFile(d / "fams.txt", std::string("\0x\r\n", 4)); },
     "Cannot read file \"{dir}/fams.txt\". Its first byte is NUL: it holds no text"},
    {"Utf16ListWithALoneSurrogate",
     [](const fs::path& d, const fs::path&) {
         writeFile(d / "names.txt", "\xFF\xFE" + convertText("UTF-16LE", "UTF-8", "Иван\r\n") + std::string("\x00\xD8", 2)
                                        + convertText("UTF-16LE", "UTF-8", "Пётр\r\n"));
     },
     "Cannot read file \"{dir}/names.txt\" as UTF-16LE: line 2 holds the bytes 0x00 0xD8, which are not UTF-16 (the rest "
     "of the file is UTF-16LE)"},
    {"Utf8ListWithAnOverlongForm",
     [](const fs::path& d, const fs::path&) { writeFile(d / "otch.txt", "Павлович\r\nИль\xC0\x80ич\r\nИванович\r\n"); },
     "Cannot read file \"{dir}/otch.txt\" as UTF-8: line 2 holds the bytes 0xC0 0x80, which are not UTF-8 (the rest of "
     "the file is UTF-8)"},
};

void PrintTo(const Obstacle& obstacle, std::ostream* out)
{
    *out << obstacle.name;
}

class ObstacleTest : public testing::TestWithParam<Obstacle> {};

TEST_P(ObstacleTest, EndsAsPlannedAndLeavesTheUsersFilesAlone)
{
    TempDir dir;
    TempDir elsewhere;
    TempDir scratch;
    copyListFiles(kFixture, dir.path());
    const fs::path victim = elsewhere.path() / "thesis.txt";
    writeFile(victim, kVictim);
    GetParam().plant(dir.path(), victim);
    // An old page of a letter this run has no match for: a run that stops must not have deleted it.
    const bool outPlanted = fs::is_directory(dir.path() / "out");
    const fs::path oldPage = dir.path() / "out" / "fam_nam_sur_192.html";
    if (outPlanted)
        writeFile(oldPage, "an earlier run's page");

    // Hidden names planted in out/ are none of the run's: it leaves them where they are.
    std::set<std::string> plantedHidden;
    if (outPlanted) {
        for (const std::string& name : fileNames(dir.path() / "out"))
            if (name.starts_with('.'))
                plantedHidden.insert(name);
    }

    const CliResult result = runCli("--dir " + dir.path().string(), scratch);

    EXPECT_EQ(readFile(victim), kVictim);
    EXPECT_EQ(fileNames(elsewhere.path()), std::set<std::string>{"thesis.txt"}) << "nothing is made beside the victim";
    const std::string error = GetParam().error;
    if (error.empty()) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        std::set<std::string> expected = fileNames(kFixture / "expected");
        for (const std::string& page : expected) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "out" / page))) << page;
            EXPECT_EQ(readFile(dir.path() / "out" / page), readFile(kFixture / "expected" / page)) << page;
        }
        expected.insert({".morvane.lock", "v1_d.htm", "v2_d.htm", "v3_d.htm"});
        expected.insert(plantedHidden.begin(), plantedHidden.end());
        EXPECT_EQ(fileNames(dir.path() / "out"), expected) << "old pages deleted, no temporary file left";
        return;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "morvane-cli: " + expand(error, dir.path()) + "\n");
    if (outPlanted) {
        EXPECT_EQ(readFile(oldPage), "an earlier run's page") << "nothing is deleted before the run can go";
        EXPECT_FALSE(fs::exists(dir.path() / "out" / "fams.htm"));
    } else {
        EXPECT_FALSE(fs::exists(dir.path() / "out")) << "nothing is written for a list that cannot be read";
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, ObstacleTest, testing::ValuesIn(kObstacles), CaseName());

const fs::path kSamples = MORVANE_SAMPLES;

std::string indexHead()
{
    return "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\"><title>666</title>"
           "<body background=\"bg.gif\">\r\n"
           + toCp1251("<center><h2>Поиск слов = 666</h2></center><br>") + "\r\n";
}

/// Runs `script` in a shell where $cli is morvane-cli, $dir the lists' folder and $out its out/.
int runScript(const std::string& script, const fs::path& dir)
{
    const std::string command = "cli='" + std::string(MORVANE_CLI) + "'; dir='" + dir.string() + "'; out='"
                                + (dir / "out").string() + "'; " + script;
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Waits up to a minute for the letter page of the dense lists, the sign that a run has its lock
// and is writing matches; it looks often, since a fast machine writes them all in a second.
const char* const kWaitForFirstPage =
    "for i in $(seq 6000); do [ -e \"$out/fam_nam_sur_200.html\" ] && break; sleep 0.01; done; ";

/// The index's count for each letter against the lines of that letter's page, and every page
/// linked from the index.
void expectIndexAgreesWithPages(const fs::path& out)
{
    const std::string index = readFile(out / "index.html");
    std::map<std::string, long> counted;
    const std::string link = "<font size=4><a href=\"";
    for (std::size_t at = index.find(link); at != std::string::npos; at = index.find(link, at + 1)) {
        const std::size_t nameEnd = index.find('"', at + link.size());
        const std::size_t count = index.find("<b>(", nameEnd) + 4;
        counted[index.substr(at + link.size(), nameEnd - at - link.size())] = std::stol(index.substr(count));
    }
    ASSERT_FALSE(counted.empty());
    std::map<std::string, long> lines;
    for (const std::string& name : fileNames(out)) {
        if (!name.starts_with("fam_nam_sur_"))
            continue;
        const std::string page = readFile(out / name);
        EXPECT_TRUE(page.ends_with("</body></html>\r\n")) << name;
        long matches = 0;
        for (std::size_t at = page.find("\r\n<li><b>"); at != std::string::npos; at = page.find("\r\n<li><b>", at + 1))
            ++matches;
        lines[name] = matches;
    }
    EXPECT_EQ(lines, counted);
}

TEST(TwoRunsTest, TheSecondRunOnAFolderIsRefusedAndDeletesNothing)
{
    TempDir dir;
    TempDir scratch;
    writeDenseMatchLists(dir.path());
    const fs::path s = scratch.path();
    // The second one, lists off, would delete every letter page if it ran. The first one is
    // paused meanwhile, so that it still holds the folder however fast it is.
    const int status = runScript("\"$cli\" --dir \"$dir\" >" + (s / "first.out").string() + " 2>&1 & first=$!; "
                                     + kWaitForFirstPage + "kill -STOP $first; \"$cli\" --dir \"$dir\" --no-lists >"
                                     + (s / "second.out").string() + " 2>" + (s / "second.err").string() + "; echo $? >"
                                     + (s / "second.status").string() + "; kill -TERM $first; kill -CONT $first; wait $first",
                                 dir.path());

    EXPECT_EQ(readFile(s / "second.status"), "1\n");
    EXPECT_EQ(readFile(s / "second.err"), "morvane-cli: Another run is writing " + (dir.path() / "out").string() + "\n");
    EXPECT_EQ(readFile(s / "second.out"), "");
    EXPECT_EQ(status, 128 + SIGTERM) << "the first run is stopped as asked, not disturbed";
    EXPECT_NE(readFile(s / "first.out").find("Найдено соответствий: "), std::string::npos);
    expectIndexAgreesWithPages(dir.path() / "out");
}

/// A shared folder as /tmp is: anyone may create in out/, and only a file's owner delete it.
/// Set up as root; the run is nobody's.
struct SharedOutCase {
    const char* name;
    const char* page;  // the name at which root leaves a file of its own
    bool hardLink;     // a second name of a file outside out/, else a page of root's
};

class SharedOutTest : public testing::TestWithParam<SharedOutCase> {};

TEST_P(SharedOutTest, ANameTheRunCanNeitherDeleteNorWriteIntoStopsItBeforeAnythingIsDeleted)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "root sets up another user's files";
    TempDir dir;
    copyListFiles(kFixture, dir.path());
    fs::permissions(dir.path(), fs::perms::all);
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    fs::permissions(out, fs::perms::all | fs::perms::sticky_bit);
    // Root's file, which nobody may write, and through a hard link in out/ would grow.
    const fs::path victim = dir.path() / "victim.txt";
    writeFile(victim, kVictim);
    fs::permissions(victim, fs::perms::all);
    const fs::path planted = out / GetParam().page;
    if (GetParam().hardLink)
        fs::create_hard_link(victim, planted);
    else
        writeFile(planted, "root's page\n");
    // nobody's own page from the run before: what a run that went ahead would delete first.
    const fs::path ownPage = out / "fam_nam_sur_192.html";
    writeFile(ownPage, "an earlier run's page");
    ASSERT_EQ(std::system(("chown nobody:nogroup " + ownPage.string()).c_str()), 0);

    const std::string command = "setpriv --reuid=nobody --regid=nogroup --clear-groups '" + std::string(MORVANE_CLI)
                                + "' --dir '" + dir.path().string() + "' >'" + (dir.path() / "err").string() + "' 2>&1";
    const int status = exitStatusOf(std::system(command.c_str()));

    EXPECT_EQ(status, 1);
    EXPECT_EQ(readFile(dir.path() / "err"), "morvane-cli: Cannot delete file \"" + planted.string()
                                                 + "\". Operation not permitted: it is another user's file, which a run"
                                                   " does not write into\n");
    EXPECT_EQ(readFile(victim), kVictim);
    EXPECT_EQ(readFile(ownPage), "an earlier run's page") << "nothing is deleted before the run can go";
    EXPECT_EQ(readFile(planted), GetParam().hardLink ? kVictim : "root's page\n");
    EXPECT_EQ(fileNames(out), (std::set<std::string>{".morvane.lock", GetParam().page, ownPage.filename().string()}))
        << "nothing is written either";
}

INSTANTIATE_TEST_SUITE_P(
    Names, SharedOutTest,
    testing::Values(SharedOutCase{"HardLinkAtALetterPage", "fam_nam_sur_200.html", true},
                    SharedOutCase{"AnotherUsersLetterPage", "fam_nam_sur_200.html", false},
                    SharedOutCase{"HardLinkAtTheIndex", "index.html", true},
                    SharedOutCase{"AnotherUsersListPage", "fams.htm", false}),
    CaseName());

// The index is the page a run holds open from its start to its summary. Deleted or replaced
// meanwhile, its lines would go into a file no one can see: the run ends with an error naming it.
struct GoneIndexCase {
    const char* name;
    const char* script; // done while the run is paused
};

class GoneIndexTest : public testing::TestWithParam<GoneIndexCase> {};

TEST_P(GoneIndexTest, EndsTheRunWithAnErrorNamingIt)
{
    TempDir dir;
    TempDir scratch;
    writeDenseMatchLists(dir.path());
    const fs::path err = scratch.path() / "err";
    const int status = runScript("\"$cli\" --dir \"$dir\" >/dev/null 2>" + err.string() + " & run=$!; "
                                     + kWaitForFirstPage + "kill -STOP $run; " + GetParam().script
                                     + "; kill -CONT $run; wait $run",
                                 dir.path());
    EXPECT_EQ(status, 1);
    EXPECT_EQ(readFile(err), "morvane-cli: Cannot write file \"" + (dir.path() / "out" / "index.html").string()
                                 + "\". It was deleted or replaced during the run\n");
}

INSTANTIATE_TEST_SUITE_P(
    MidRun, GoneIndexTest,
    testing::Values(GoneIndexCase{"Deleted", "rm \"$out/index.html\""},
                    GoneIndexCase{"Replaced", "echo other >\"$out/other\"; mv \"$out/other\" \"$out/index.html\""}),
    CaseName());

// out/ renamed while a run writes, and another folder or a link to one put in its place: the run
// keeps writing into the folder it opened, and nothing lands in the new one. It is stopped right
// after, as Ctrl+C would: a stopped run still writes its summary and the method pages.
struct SwappedOutCase {
    const char* name;
    const char* script; // done while the run is paused; $moved is where out/ goes, $other a folder elsewhere
};

void PrintTo(const SwappedOutCase& swap, std::ostream* out)
{
    *out << swap.name;
}

class SwappedOutTest : public testing::TestWithParam<SwappedOutCase> {};

TEST_P(SwappedOutTest, TheRunEndsInTheFolderItOpened)
{
    TempDir dir;
    TempDir other;
    writeDenseMatchLists(dir.path());
    writeFile(other.path() / "victim", kVictim);
    const fs::path moved = dir.path() / "moved";
    const int status = runScript("moved='" + moved.string() + "'; other='" + other.path().string()
                                     + "'; \"$cli\" --dir \"$dir\" >/dev/null & run=$!; " + kWaitForFirstPage
                                     + "kill -STOP $run; " + GetParam().script
                                     + "; kill -TERM $run; kill -CONT $run; wait $run",
                                 dir.path());

    EXPECT_EQ(status, 128 + SIGTERM) << "stopped by its signal, after everything is written";
    EXPECT_EQ(fileNames(other.path()), std::set<std::string>{"victim"});
    EXPECT_EQ(readFile(other.path() / "victim"), kVictim);
    if (!fs::is_symlink(dir.path() / "out")) {
        EXPECT_EQ(fileNames(dir.path() / "out"), std::set<std::string>{}) << "the folder put in out/'s place";
    }
    for (const char* page : {"index.html", "fams.htm", "names.htm", "surs.htm", "v1_d.htm", "v2_d.htm", "v3_d.htm"})
        EXPECT_TRUE(readFile(moved / page).ends_with("</body></html>\r\n")) << page;
    expectIndexAgreesWithPages(moved);
}

INSTANTIATE_TEST_SUITE_P(
    MidRun, SwappedOutTest,
    testing::Values(SwappedOutCase{"AFolderInItsPlace", "mv \"$out\" \"$moved\"; mkdir \"$out\""},
                    SwappedOutCase{"ALinkInItsPlace", "mv \"$out\" \"$moved\"; ln -s \"$other\" \"$out\""}),
    CaseName());

// With standard error closed, descriptor 2 is no file the run opens later (the lock, a page):
// the notes go nowhere, and the lock stays empty.
TEST(ClosedStandardErrorTest, TheNotesLandInNoFileOfTheRun)
{
    TempDir dir;
    copyListFiles(kFixture, dir.path());
    // Saved as UTF-8, a list gets a note on how it was read.
    writeFile(dir.path() / "names.txt", convertText("UTF-8", "CP1251", readFile(kFixture / "names.txt")));
    const fs::path err = dir.path() / "err";
    ASSERT_EQ(runScript("\"$cli\" --dir \"$dir\" >/dev/null 2>\"$dir/err\"", dir.path()), 0);
    ASSERT_NE(readFile(err).find(" read as UTF-8"), std::string::npos) << "the run has a note to write";
    const std::string pages = readFile(dir.path() / "out" / "fam_nam_sur_200.html");

    fs::remove_all(dir.path() / "out");
    EXPECT_EQ(runScript("\"$cli\" --dir \"$dir\" >/dev/null 2>&-", dir.path()), 0);
    EXPECT_EQ(fs::file_size(dir.path() / "out" / ".morvane.lock"), 0u);
    EXPECT_EQ(readFile(dir.path() / "out" / "fam_nam_sur_200.html"), pages);
}

TEST(KilledRunTest, LeavesAReadableIndexHeadAndWholeLines)
{
    TempDir dir;
    writeDenseMatchLists(dir.path());
    // Killed once its letter page holds lines. Stopped first, and seen stopped (or ended), so that
    // the kill falls between two writes: the kernel may cut short a write in flight, which no
    // program can prevent.
    const int status = runScript("\"$cli\" --dir \"$dir\" >/dev/null 2>&1 & run=$!; "
                                 "for i in $(seq 6000); do [ -s \"$out/fam_nam_sur_200.html\" ] && break; sleep 0.01; done; "
                                 "kill -STOP $run; "
                                 "for i in $(seq 500); do grep -q '^[0-9]* (.*) [TZX]' /proc/$run/stat && break; sleep 0.01; done; "
                                 "kill -KILL $run; wait $run; echo $? >\"$dir/status\"",
                                 dir.path());
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readFile(dir.path() / "status"), "137\n");
    EXPECT_EQ(readFile(dir.path() / "out" / "index.html"), indexHead());
    for (const std::string& name : fileNames(dir.path() / "out")) {
        if (name.starts_with("fam_nam_sur_")) {
            EXPECT_TRUE(readFile(dir.path() / "out" / name).ends_with("\r\n")) << name;
        }
    }
}

/// A surname for every page there can be (195 folded first bytes), interleaved with the
/// samples' surnames so that the pages are written in no order. A byte that is no letter scores
/// nothing and goes before a surname that is a match; a letter is a surname of its own, where
/// some first name and patronymic of the samples complete it.
std::string surnamesForEveryPage(const NameList& names, const NameList& otchs)
{
    const auto completes = [&](char letter) {
        for (const std::string_view name : names)
            for (const std::string_view otch : otchs)
                for (const Method method : kMethods)
                    if (scoreSum(method, std::string(1, letter) + " " + std::string(name) + " " + std::string(otch))
                        == kMatchTarget)
                        return true;
        return false;
    };
    const std::string samples = readFile(kSamples / "fams.txt");
    std::string fams;
    std::size_t sample = 0;
    for (int code = 1; code < 256; ++code) {
        const auto byte = static_cast<unsigned char>(code);
        if (code == '\r' || code == '\n' || foldLetter(byte) != byte)
            continue;
        const char letter = static_cast<char>(byte);
        if (letterNumber(byte) == 0)
            fams += letter + toCp1251("Иванов") + "\r\n";
        else if (completes(letter))
            fams += std::string(1, letter) + "\r\n";
        const std::size_t end = samples.find("\r\n", sample);
        if (end != std::string::npos) {
            fams += samples.substr(sample, end + 2 - sample);
            sample = end + 2;
        }
    }
    return fams + samples.substr(sample);
}

TEST(DescriptorsTest, AllThePagesThereCanBeAreWrittenWithThirtyTwoDescriptors)
{
    const std::string fams =
        surnamesForEveryPage(loadListFile(kSamples / "names.txt"), loadListFile(kSamples / "otch.txt"));
    TempDir unlimited;
    TempDir limited;
    TempDir scratch;
    for (const TempDir* dir : {&unlimited, &limited}) {
        copyListFiles(kSamples, dir->path());
        writeFile(dir->path() / "fams.txt", fams);
    }
    ASSERT_EQ(runCli("--dir " + unlimited.path().string(), scratch).status, 0);
    const CliResult result = runCli("--dir " + limited.path().string(), scratch, "ulimit -n 32; ");

    EXPECT_EQ(result.status, 0) << result.err;
    std::size_t letterPages = 0;
    for (const std::string& name : fileNames(unlimited.path() / "out")) {
        letterPages += name.starts_with("fam_nam_sur_");
        EXPECT_EQ(readFile(limited.path() / "out" / name), readFile(unlimited.path() / "out" / name)) << name;
    }
    EXPECT_EQ(letterPages, 195u);
    EXPECT_EQ(fileNames(limited.path() / "out"), fileNames(unlimited.path() / "out"));
}

} // namespace
} // namespace morvane
