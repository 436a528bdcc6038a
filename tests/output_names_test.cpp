// How the file layer takes the names it is given: where an output name leads, which export names
// a run refuses before it writes anything, and what a page name that a run could not delete is.
// On Windows also devices, named pipes, standard output, links, owners and the files Windows will
// not delete, and the run through them.

#include "files/file_system.h"
#include "tests/support/case_name.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <aclapi.h>
#endif

namespace morvane {
namespace {

namespace fs = std::filesystem;

const fs::path kSmall = fs::path(MORVANE_FIXTURES) / "small";

/// What the folder that holds `path` says of the name.
std::optional<std::string> notOwnPlainFileAt(const fs::path& path)
{
    return Folder::holding(path).notOwnPlainFile(path.filename());
}

int deletionRefusalAt(const fs::path& path)
{
    return Folder::holding(path).deletionRefusal(path.filename());
}

struct OutputCase {
    const char* name;
    /// Makes what stands at the name in `dir`; returns the name.
    fs::path (*make)(const fs::path& dir);
    OutputName::Kind kind;
};

class OutputNameTest : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputNameTest, IsWrittenAsWhatStandsThere)
{
    TempDir dir;
    const fs::path name = GetParam().make(dir.path());
    const OutputName output = resolveOutputName(name);
    EXPECT_EQ(output.kind, GetParam().kind);
    EXPECT_EQ(output.path, name);
}

std::vector<OutputCase> outputCases()
{
    std::vector<OutputCase> cases{
        {"Dash", [](const fs::path&) { return fs::path("-"); }, OutputName::Kind::standardOutput},
        {"AFreeName", [](const fs::path& d) { return d / "found.tsv"; }, OutputName::Kind::file},
        {"AFile",
         [](const fs::path& d) {
             writeFile(d / "found.tsv", "an earlier export\n");
             return d / "found.tsv";
         },
         OutputName::Kind::file},
    };
#ifdef _WIN32
    // A device by its reserved name or in the device namespace; a pipe by its name, served or not.
    cases.push_back({"Nul", [](const fs::path&) { return fs::path("NUL"); }, OutputName::Kind::stream});
    cases.push_back({"NulInTheDeviceSpace", [](const fs::path&) { return fs::path(L"\\\\.\\NUL"); },
                     OutputName::Kind::stream});
    cases.push_back({"APipeNoOneServes", [](const fs::path&) { return fs::path(L"\\\\.\\pipe\\morvane-test-nobody"); },
                     OutputName::Kind::stream});
#else
    cases.push_back({"DevNull", [](const fs::path&) { return fs::path("/dev/null"); }, OutputName::Kind::stream});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, OutputNameTest, testing::ValuesIn(outputCases()), CaseName());

TEST(OutputNameTest, AFolderIsRefused)
{
    TempDir dir;
    try {
        resolveOutputName(dir.path());
        ADD_FAILURE() << "a folder taken as an output";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file \"" + pathText(dir.path()) + "\". Is a directory");
    }
}

TEST(NotOwnPlainFileTest, TellsAFileWithOtherNamesFromAPlainOneOfTheUsersOwn)
{
    TempDir dir;
    const fs::path page = dir.path() / "fam_nam_sur_192.html";
    EXPECT_EQ(notOwnPlainFileAt(page), std::nullopt) << "nothing at all";
    writeFile(page, "a page\n");
    EXPECT_EQ(notOwnPlainFileAt(page), std::nullopt);
    fs::create_hard_link(page, dir.path() / "elsewhere.txt");
    EXPECT_EQ(notOwnPlainFileAt(page), "it is a file with 2 links");
    EXPECT_EQ(deletionRefusalAt(page), 0) << "a folder of the user's own lets it be deleted";
    EXPECT_EQ(notOwnPlainFileAt(dir.path()), "it is not a regular file");
}

struct RefusedCase {
    const char* name;
    /// Makes the export's name in the lists' folder `dir`; returns it.
    fs::path (*make)(const fs::path& dir);
    /// The reason after the name.
    const char* reason;
};

std::vector<RefusedCase> refusedCases()
{
    std::vector<RefusedCase> cases{
        {"AFolder",
         [](const fs::path& d) {
             fs::create_directory(d / "found.tsv");
             return d / "found.tsv";
         },
         "Is a directory"},
        {"AList", [](const fs::path& d) { return d / "fams.txt"; }, "It is one of the lists the run reads"},
        {"AHardLinkOfAList",
         [](const fs::path& d) {
             fs::create_hard_link(d / "names.txt", d / "found.tsv");
             return d / "found.tsv";
         },
         "It is one of the lists the run reads"},
    };
#ifndef _WIN32
    cases.push_back({"ALinkToAList",
                     [](const fs::path& d) {
                         fs::create_symlink(d / "names.txt", d / "found.tsv");
                         return d / "found.tsv";
                     },
                     "It is one of the lists the run reads"});
    cases.push_back({"InAFolderThatIsNot", [](const fs::path& d) { return d / "missing" / "found.tsv"; },
                     "No such file or directory"});
#endif
    return cases;
}

class ExportRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(ExportRefusedTest, IsRefusedBeforeAnythingIsDeletedOrWritten)
{
    TempDir dir;
    TempDir scratch;
    copyListFiles(kSmall, dir.path());
    const fs::path oldPage = dir.path() / "out" / "fam_nam_sur_192.html";
    fs::create_directory(dir.path() / "out");
    writeFile(oldPage, "an earlier run's page");
    const fs::path name = GetParam().make(dir.path());
    const std::string lists = readFile(dir.path() / "fams.txt") + readFile(dir.path() / "names.txt");

    const CliResult result
        = runCli("--dir \"" + pathText(dir.path()) + "\" --export \"" + pathText(name) + "\"", scratch);

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "morvane-cli: Cannot create file \"" + pathText(name) + "\". " + GetParam().reason + "\n");
    EXPECT_EQ(readFile(oldPage), "an earlier run's page");
    EXPECT_EQ(fileNames(dir.path() / "out"), std::set<std::string>{"fam_nam_sur_192.html"});
    EXPECT_EQ(readFile(dir.path() / "fams.txt") + readFile(dir.path() / "names.txt"), lists);
}

INSTANTIATE_TEST_SUITE_P(Names, ExportRefusedTest, testing::ValuesIn(refusedCases()), CaseName());

#ifdef _WIN32

/// A handle closed at the end of its scope.
struct Handle {
    HANDLE value;
    explicit Handle(HANDLE handle)
        : value(handle)
    {
    }
    ~Handle()
    {
        if (value != INVALID_HANDLE_VALUE && value != nullptr)
            CloseHandle(value);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

/// A pipe name no other pipe has: this process's, and a new one at each call.
std::wstring uniquePipeName()
{
    static int count = 0;
    return L"\\\\.\\pipe\\morvane-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
}

/// A named pipe's server end with one instance, for one writer.
Handle pipeServer(const std::wstring& name)
{
    return Handle(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 1 << 16, 0,
                                   nullptr));
}

TEST(WindowsOutputNameTest, APipeIsAStreamAndItsInstanceIsLeftForTheWriter)
{
    const std::wstring name = uniquePipeName();
    const Handle server = pipeServer(name);
    ASSERT_NE(server.value, INVALID_HANDLE_VALUE) << GetLastError();

    EXPECT_EQ(resolveOutputName(name).kind, OutputName::Kind::stream);
    const Handle writer(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_NE(writer.value, INVALID_HANDLE_VALUE) << "the one instance is still free: " << GetLastError();
}

/// Standard output set to `handle` while the object lives.
struct StandardOutputAs {
    HANDLE before = GetStdHandle(STD_OUTPUT_HANDLE);
    explicit StandardOutputAs(HANDLE handle) { SetStdHandle(STD_OUTPUT_HANDLE, handle); }
    ~StandardOutputAs() { SetStdHandle(STD_OUTPUT_HANDLE, before); }
};

TEST(WindowsOutputNameTest, TheFileStandardOutputIsIsStandardOutput)
{
    TempDir dir;
    const fs::path out = dir.path() / "out.txt";
    const Handle file(CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_NE(file.value, INVALID_HANDLE_VALUE) << GetLastError();
    writeFile(dir.path() / "other.txt", "another file\n");
    const StandardOutputAs standardOutput(file.value);

    EXPECT_EQ(resolveOutputName(out).kind, OutputName::Kind::standardOutput);
    EXPECT_EQ(resolveOutputName(dir.path() / "." / "out.txt").kind, OutputName::Kind::standardOutput)
        << "by the file, not its name";
    EXPECT_EQ(resolveOutputName(dir.path() / "other.txt").kind, OutputName::Kind::file);
}

TEST(WindowsOutputNameTest, ThePipeStandardOutputIsIsStandardOutput)
{
    const std::wstring name = uniquePipeName();
    const Handle server = pipeServer(name);
    ASSERT_NE(server.value, INVALID_HANDLE_VALUE) << GetLastError();
    const Handle writer(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(writer.value, INVALID_HANDLE_VALUE) << GetLastError();
    const StandardOutputAs standardOutput(writer.value);

    EXPECT_EQ(resolveOutputName(name).kind, OutputName::Kind::standardOutput);
    EXPECT_EQ(resolveOutputName(L"\\\\.\\pipe\\morvane-test-another").kind, OutputName::Kind::stream);
}

TEST(WindowsOutputNameTest, TheConsoleIsStandardOutputWhereStandardOutputIsTheConsole)
{
    // A console of the test's own, not that of whatever started it; what ctest gave stays the
    // standard handles.
    constexpr DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = GetStdHandle(kStandard[i]);
    FreeConsole();
    const bool allocated = AllocConsole();
    for (int i = 0; i < 3; ++i)
        SetStdHandle(kStandard[i], before[i]);
    if (!allocated)
        GTEST_SKIP() << "no console can be had here: " << GetLastError();
    const Handle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD mode = 0;
    if (console.value == INVALID_HANDLE_VALUE || !GetConsoleMode(console.value, &mode))
        GTEST_SKIP() << "no console that says it is one (Wine's without a display does not): " << GetLastError();
    EXPECT_EQ(resolveOutputName(L"CONOUT$").kind, OutputName::Kind::stream) << "while standard output is a file";
    const StandardOutputAs standardOutput(console.value);
    EXPECT_EQ(resolveOutputName(L"CONOUT$").kind, OutputName::Kind::standardOutput);
    EXPECT_EQ(resolveOutputName(L"NUL").kind, OutputName::Kind::stream);
}

/// Makes a symbolic link, as a user may without privileges where developer mode is on; false
/// where the system makes none (Wine says it did and makes nothing).
bool makeLink(const fs::path& link, const fs::path& target, bool folder = false)
{
    CreateSymbolicLinkW(link.c_str(), target.c_str(),
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0));
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST(WindowsOutputNameTest, ALinkLeadsToTheFileItsChainEndsAt)
{
    TempDir dir;
    TempDir elsewhere;
    const fs::path target = elsewhere.path() / "found.tsv";
    writeFile(target, "the export of the run before\n");
    if (!makeLink(dir.path() / "found.tsv", target))
        GTEST_SKIP() << "this system makes no symbolic links for this user";
    ASSERT_TRUE(makeLink(dir.path() / "chain.tsv", dir.path() / "found.tsv"));
    ASSERT_TRUE(makeLink(dir.path() / "relative.tsv", "found.tsv"));
    ASSERT_TRUE(makeLink(dir.path() / "dangling.tsv", elsewhere.path() / "new.tsv"));
    ASSERT_TRUE(makeLink(dir.path() / "folder", elsewhere.path(), true));
    ASSERT_TRUE(makeLink(dir.path() / "loop1", dir.path() / "loop2"));
    ASSERT_TRUE(makeLink(dir.path() / "loop2", dir.path() / "loop1"));

    for (const char* name : {"found.tsv", "chain.tsv", "relative.tsv"}) {
        const OutputName output = resolveOutputName(dir.path() / name);
        EXPECT_EQ(output.kind, OutputName::Kind::file) << name;
        EXPECT_EQ(identityOf(output.path), identityOf(target)) << name << ": " << pathText(output.path);
    }
    EXPECT_EQ(resolveOutputName(dir.path() / "dangling.tsv").path, elsewhere.path() / "new.tsv");
    const std::pair<const char*, std::string> refused[] = {{"folder", "Is a directory"},
                                                           {"loop1", "Too many levels of symbolic links"}};
    for (const auto& [name, reason] : refused) {
        try {
            resolveOutputName(dir.path() / name);
            ADD_FAILURE() << name << " taken as an output";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot create file \"" + pathText(dir.path() / name) + "\". " + reason);
        }
    }
    EXPECT_EQ(notOwnPlainFileAt(dir.path() / "found.tsv"), "it is a link");
}

/// A SID of no one's account: Everyone.
PSID everyone()
{
    static SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID sid = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid);
    return sid;
}

/// The privilege to give a file any owner, enabled while the object lives where the token holds
/// it (an elevated administrator's does).
class RestorePrivilege {
public:
    RestorePrivilege()
    {
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &m_token))
            return;
        TOKEN_PRIVILEGES enabled{1, {{{}, SE_PRIVILEGE_ENABLED}}};
        DWORD size = 0;
        if (LookupPrivilegeValueW(nullptr, L"SeRestorePrivilege", &enabled.Privileges[0].Luid))
            AdjustTokenPrivileges(m_token, FALSE, &enabled, sizeof m_before, &m_before, &size);
    }
    ~RestorePrivilege()
    {
        if (m_token == nullptr)
            return;
        if (m_before.PrivilegeCount > 0)
            AdjustTokenPrivileges(m_token, FALSE, &m_before, 0, nullptr, nullptr);
        CloseHandle(m_token);
    }
    RestorePrivilege(const RestorePrivilege&) = delete;
    RestorePrivilege& operator=(const RestorePrivilege&) = delete;

private:
    HANDLE m_token = nullptr;
    TOKEN_PRIVILEGES m_before{};
};

TEST(WindowsNotOwnPlainFileTest, AFileOwnedBySomeoneElseIsAnotherUsersFile)
{
    const RestorePrivilege privilege;
    TempDir dir;
    const fs::path page = dir.path() / "fam_nam_sur_192.html";
    writeFile(page, "a page\n");
    const PSID other = everyone();
    const bool given = SetNamedSecurityInfoW(const_cast<wchar_t*>(page.c_str()), SE_FILE_OBJECT,
                                             OWNER_SECURITY_INFORMATION, other, nullptr, nullptr, nullptr)
                       == ERROR_SUCCESS;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    const bool taken = given
                       && GetNamedSecurityInfoW(page.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                                nullptr, nullptr, nullptr, &security)
                              == ERROR_SUCCESS
                       && EqualSid(owner, other);
    LocalFree(security);
    FreeSid(other);
    if (!taken)
        GTEST_SKIP() << "this user cannot give a file another owner here (it takes the privilege to restore "
                        "files; Wine keeps the user's)";
    EXPECT_EQ(notOwnPlainFileAt(page), "it is another user's file");
}

struct DeletionCase {
    const char* name;
    /// Makes the file at `path` such as deleting it would or would not be let; returns what
    /// holds it meanwhile, if anything does.
    std::function<HANDLE(const fs::path& path)> make;
    bool refused;
};

class DeletionRefusalTest : public testing::TestWithParam<DeletionCase> {};

TEST_P(DeletionRefusalTest, SaysBeforehandWhatDeletingDoes)
{
    TempDir dir;
    const fs::path page = dir.path() / "fam_nam_sur_192.html";
    writeFile(page, "a page\n");
    const Handle holder(GetParam().make(page));

    const int refusal = deletionRefusalAt(page);
    EXPECT_TRUE(fs::exists(page)) << "nothing is deleted by looking";
    EXPECT_EQ(refusal, GetParam().refused ? EACCES : 0);
    const bool deleted = DeleteFileW(page.c_str());
    EXPECT_EQ(deleted, !GetParam().refused) << "the attempt agrees";
    SetFileAttributesW(page.c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeletionRefusalTest,
    testing::Values(DeletionCase{"APlainFile", [](const fs::path&) { return INVALID_HANDLE_VALUE; }, false},
                    DeletionCase{"AReadOnlyFile",
                                 [](const fs::path& path) {
                                     SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
                                     return INVALID_HANDLE_VALUE;
                                 },
                                 true},
                    DeletionCase{"AFileOpenElsewhereThatMayNotBeDeleted",
                                 [](const fs::path& path) {
                                     return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                        OPEN_EXISTING, 0, nullptr);
                                 },
                                 true},
                    DeletionCase{"AFileOpenElsewhereThatMayBeDeleted",
                                 [](const fs::path& path) {
                                     return CreateFileW(path.c_str(), GENERIC_READ,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                        nullptr, OPEN_EXISTING, 0, nullptr);
                                 },
                                 false}),
    CaseName());

/// The small fixture in a folder of its own, and its export as a run to a plain file writes it.
struct ExportFolder {
    TempDir dir;
    TempDir scratch;
    std::string expected;

    ExportFolder()
    {
        copyListFiles(kSmall, dir.path());
        const fs::path reference = dir.path() / "reference.tsv";
        EXPECT_EQ(run("--export \"" + pathText(reference) + "\"").status, 0);
        expected = readFile(reference);
        EXPECT_NE(expected.find('\n'), expected.size() - 1) << "the export holds rows";
        fs::remove(reference);
    }

    CliResult run(const std::string& args) { return runCli(args + " --dir \"" + pathText(dir.path()) + "\"", scratch); }
};

TEST(WindowsExportTest, ADeviceIsWrittenWhereItIsAndNothingIsLeftBeside)
{
    ExportFolder folder;
    const CliResult result = folder.run("--export NUL");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Найдено соответствий: 4"), std::string::npos) << result.out;
    for (const TempDir* beside : {&folder.dir, &folder.scratch}) {
        for (const std::string& name : fileNames(beside->path()))
            EXPECT_FALSE(name.ends_with(".part")) << name;
    }
}

// A pipe's name is taken as it stands, as a file's would not be: made absolute, \\.\pipe\x would
// be Z:\pipe\x.
TEST(WindowsExportTest, APipeByItsNameGetsTheWholeExport)
{
    ExportFolder folder;
    const std::wstring name = uniquePipeName();
    const Handle server = pipeServer(name);
    ASSERT_NE(server.value, INVALID_HANDLE_VALUE) << GetLastError();
    std::string received;
    std::thread reader([&] {
        if (!ConnectNamedPipe(server.value, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
            return;
        char buffer[1 << 12];
        DWORD got = 0;
        while (ReadFile(server.value, buffer, sizeof buffer, &got, nullptr) && got > 0)
            received.append(buffer, got);
    });
    const CliResult result = folder.run("--export \"" + pathText(name) + "\"");
    {
        // A run that never opened the pipe leaves the reader waiting for a writer: this one ends it.
        const Handle unblock(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    reader.join();

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(received, folder.expected);
}

TEST(WindowsExportTest, StandardOutputHasTheExportToItselfByEitherName)
{
    ExportFolder folder;
    const fs::path out = folder.scratch.path() / "stdout"; // where runCli sends standard output
    for (const std::string& name : {std::string("-"), "\"" + pathText(out) + "\""}) {
        const CliResult result = folder.run("--export " + name);
        EXPECT_EQ(result.status, 0) << name << ": " << result.err;
        EXPECT_EQ(result.out, folder.expected) << name;
        EXPECT_NE(result.err.find("Найдено соответствий: 4\n"), std::string::npos)
            << name << ": the summary goes with the notes";
    }
}

TEST(WindowsPageNameTest, AReadOnlyFileWithOtherNamesStopsTheRunBeforeAnythingIsDeleted)
{
    TempDir dir;
    TempDir scratch;
    copyListFiles(kSmall, dir.path());
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    const fs::path victim = dir.path() / "victim.txt";
    writeFile(victim, "someone's file\n");
    const fs::path planted = out / "fam_nam_sur_200.html";
    fs::create_hard_link(victim, planted);
    SetFileAttributesW(victim.c_str(), FILE_ATTRIBUTE_READONLY);
    const fs::path ownPage = out / "fam_nam_sur_192.html";
    writeFile(ownPage, "an earlier run's page");

    const CliResult result = runCli("--dir \"" + pathText(dir.path()) + "\"", scratch);
    SetFileAttributesW(victim.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "morvane-cli: Cannot delete file \"" + pathText(planted) + "\". " + std::strerror(EACCES)
                              + ": it is a file with 2 links, which a run does not write into\n");
    EXPECT_EQ(readFile(victim), "someone's file\n");
    EXPECT_EQ(readFile(ownPage), "an earlier run's page") << "nothing is deleted before the run can go";
}

#endif

} // namespace
} // namespace morvane
