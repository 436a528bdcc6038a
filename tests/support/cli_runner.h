#pragma once

// Runs the built morvane-cli as a user would, through the shell or as a parent process, and
// collects what it printed.

#include "files/file_system.h"
#include "tests/support/test_files.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace morvane {

struct CliResult {
    int status; // the exit status; 128 + the signal's number when a signal ended it
    std::string out;
    std::string err;
};

/// The exit status of a command std::system ran; 128 + the signal's number when a signal ended it.
inline int exitStatusOf(int raw)
{
#ifdef _WIN32
    return raw; // cmd.exe gives the exit status as it is
#else
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
#endif
}

/// Runs a UTF-8 command line in the shell; its exit status as exitStatusOf gives it. -1 from the
/// shell's start is the harness failing to start it (a busy machine, Wine), not the command's
/// answer: tried once more, then raised as what it is.
inline int runShell(const std::string& command)
{
    int raw = -1;
    for (int attempt = 0; attempt < 2 && raw == -1; ++attempt) {
#ifdef _WIN32
        // The wide command line: std::system would take the command in the ANSI code page.
        raw = _wsystem(pathFromText(command).c_str());
#else
        raw = std::system(command.c_str());
#endif
    }
    if (raw == -1)
        throw std::runtime_error("the shell could not be started for: " + command);
    return exitStatusOf(raw);
}

#ifdef _WIN32
/// Starts the command line's program with its standard output and error in the files `out` and
/// `err` (replaced) and the test's standard input; the process, or null when it could not start.
inline HANDLE startProcess(std::wstring commandLine, const std::filesystem::path& out, const std::filesystem::path& err)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE outFile = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    const HANDLE errFile = CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outFile;
    startup.hStdError = errFile;
    PROCESS_INFORMATION started{};
    const bool ok = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                   &started);
    CloseHandle(outFile);
    CloseHandle(errFile);
    if (!ok)
        return nullptr;
    CloseHandle(started.hThread);
    return started.hProcess;
}
#endif

/// `args` and `shellPrefix` are UTF-8; `shellPrefix` comes before the command, for limits and the
/// like ("ulimit -f 64; ").
inline CliResult runCli(const std::string& args, const TempDir& scratch, const std::string& shellPrefix = "")
{
    const auto out = scratch.path() / "stdout";
    const auto err = scratch.path() / "stderr";
    const std::filesystem::path cli = std::filesystem::path(MORVANE_CLI).make_preferred();
#ifdef _WIN32
    // Started directly where no shell is asked for: through cmd.exe, as _wsystem goes, a run would
    // be two programs, and under Wine starting one is most of what a test of the command line
    // waits for. The program reads its command line itself either way. One that could not be
    // started is tried once more, then reported as such.
    if (shellPrefix.empty()) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const HANDLE process = startProcess(L"\"" + cli.wstring() + L"\" " + pathFromText(args).wstring(), out, err);
            if (process == nullptr)
                continue;
            WaitForSingleObject(process, INFINITE);
            DWORD status = 0;
            GetExitCodeProcess(process, &status);
            CloseHandle(process);
            return {static_cast<int>(status), readFile(out), readFile(err)};
        }
        throw std::runtime_error("morvane-cli could not be started for: " + args);
    }
#endif
    const std::string command = shellPrefix + pathText(cli) + " " + args + " >" + pathText(out) + " 2>" + pathText(err);
    return {runShell(command), readFile(out), readFile(err)};
}

/// Whether script(1) can give a program a terminal of its own here: it needs a pseudo-terminal,
/// which a container may lack, and a POSIX system.
inline bool hasScript()
{
#ifdef _WIN32
    return false;
#else
    return std::system("script -qec true /dev/null >/dev/null 2>&1") == 0;
#endif
}

/// Waits, at most 20 s, until `path` exists; false when it did not come.
inline bool waitFor(const std::filesystem::path& path)
{
    for (int i = 0; i < 2000 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(path);
}

#ifdef _WIN32

/// A program started by the test itself, so that the test can stop it as a console's Ctrl-C
/// does and see how it ended. It shares a console of the test's own with the test, and a Ctrl-C
/// goes to every program of the console, as a key press does; the test lets it pass. stdout and
/// stderr go to files in `scratch`.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& words, const TempDir& scratch)
        : m_out(scratch.path() / "stdout")
        , m_err(scratch.path() / "stderr")
    {
        static const bool ownConsole = [] {
            // Not the console of whatever started the test, whose other programs would stop too.
            FreeConsole();
            return AllocConsole() && SetConsoleCtrlHandler(letInterruptPass, TRUE);
        }();
        m_ownConsole = ownConsole;
        std::wstring commandLine;
        for (const std::string& word : words)
            commandLine += (commandLine.empty() ? L"" : L" ") + quoted(std::filesystem::path(word).wstring());
        m_process = startProcess(std::move(commandLine), m_out, m_err);
    }
    ~ChildProcess()
    {
        if (m_process == nullptr)
            return;
        if (!m_ended) {
            TerminateProcess(m_process, 1);
            WaitForSingleObject(m_process, INFINITE);
        }
        CloseHandle(m_process);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Ctrl-C to the console; true when it was sent.
    bool interrupt() const { return m_ownConsole && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0; }
    /// Waits at most `limit` for the end; the exit status, or nullopt when the program is still
    /// running (the destructor ends it).
    std::optional<int> waitAtMost(std::chrono::milliseconds limit)
    {
        if (m_process == nullptr || WaitForSingleObject(m_process, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
            return std::nullopt;
        m_ended = true;
        DWORD status = 0;
        GetExitCodeProcess(m_process, &status);
        return static_cast<int>(status);
    }
    std::string out() const { return readFile(m_out); }
    std::string err() const { return readFile(m_err); }

private:
    static BOOL WINAPI letInterruptPass(DWORD event) { return event == CTRL_C_EVENT ? TRUE : FALSE; }

    // A word as CommandLineToArgvW reads it back: in quotes, with the backslashes before a quote doubled.
    static std::wstring quoted(const std::wstring& word)
    {
        std::wstring text = L"\"";
        std::size_t backslashes = 0;
        for (const wchar_t c : word) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
            backslashes = 0;
            text += c;
        }
        text.append(2 * backslashes, L'\\');
        return text + L"\"";
    }

    std::filesystem::path m_out;
    std::filesystem::path m_err;
    HANDLE m_process = nullptr;
    bool m_ownConsole = false;
    bool m_ended = false;
};

/// Whether a stopped run ended as a stop by Ctrl-C or Ctrl-Break ends.
inline bool endedByInterrupt(int status)
{
    return status == 130;
}

#else

/// A program started by the test itself, so that the test can send it signals and see how it
/// ended, as a shell sees it. It leads a process group of its own, as a shell's foreground job
/// does, and a signal goes to the whole group, as a terminal's Ctrl-C does. stdout and stderr go
/// to files in `scratch`.
class ChildProcess {
public:
    /// `ignored`: the signals it starts with set to be ignored, as nohup and background jobs do.
    /// `outFd`, when given, takes stdout in place of the file.
    ChildProcess(std::vector<std::string> words, const TempDir& scratch, const std::vector<int>& ignored = {},
                 int outFd = -1)
        : m_out(scratch.path() / "stdout")
        , m_err(scratch.path() / "stderr")
    {
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            setpgid(0, 0);
            // Whatever the test runner ignores or blocks, the program starts as a shell's
            // foreground job does: with the default actions, nothing blocked.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
                std::signal(signalNumber, SIG_DFL);
            for (int signalNumber : ignored)
                std::signal(signalNumber, SIG_IGN);
            dup2(outFd >= 0 ? outFd : open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        setpgid(m_pid, m_pid); // here too, so that no signal is sent before the group exists
    }
    ~ChildProcess()
    {
        if (!m_ended) {
            kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void send(int signalNumber) const { kill(-m_pid, signalNumber); }
    /// SIGINT to the whole group, as a terminal's Ctrl-C sends it; true when it was sent.
    bool interrupt() const { return kill(-m_pid, SIGINT) == 0; }
    /// Waits at most `limit` for the end; true when it came.
    bool endsWithin(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!m_ended) {
            m_ended = waitpid(m_pid, &m_status, WNOHANG) == m_pid;
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_ended;
    }
    /// Waits for the end and returns the status as waitpid gives it.
    int wait()
    {
        if (!m_ended)
            waitpid(m_pid, &m_status, 0);
        m_ended = true;
        return m_status;
    }
    /// Waits at most `limit` for the end; the status as waitpid gives it, or nullopt when the
    /// program is still running (the destructor ends it).
    std::optional<int> waitAtMost(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
        return std::nullopt;
    }
    std::string out() const { return readFile(m_out); }
    std::string err() const { return readFile(m_err); }

private:
    std::filesystem::path m_out;
    std::filesystem::path m_err;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
};

/// Whether a stopped run ended as a stop by Ctrl-C ends: by SIGINT, so that a shell's loop stops too.
inline bool endedByInterrupt(int status)
{
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
}

#endif

} // namespace morvane
