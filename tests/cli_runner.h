#pragma once

// Runs the built morvane-cli as a user would, through the shell or as a parent process, and
// collects what it printed.

#include "tests/test_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace morvane {

struct CliResult {
    int status; // the exit status; 128 + the signal's number when a signal ended it
    std::string out;
    std::string err;
};

/// `shellPrefix` comes before the command, for limits and the like ("ulimit -f 64; ").
inline CliResult runCli(const std::string& args, const TempDir& scratch, const std::string& shellPrefix = "")
{
    const auto out = scratch.path() / "stdout";
    const auto err = scratch.path() / "stderr";
    const std::string command =
        shellPrefix + MORVANE_CLI + " " + args + " >" + out.string() + " 2>" + err.string();
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
    return {status, readFile(out), readFile(err)};
}

/// Whether script(1) can give a program a terminal of its own here: it needs a pseudo-terminal,
/// which a container may lack.
inline bool hasScript()
{
    return std::system("script -qec true /dev/null >/dev/null 2>&1") == 0;
}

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

    /// Waits, at most 20 s, until `path` exists; false when it did not come.
    static bool waitFor(const std::filesystem::path& path)
    {
        for (int i = 0; i < 2000 && !std::filesystem::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::filesystem::exists(path);
    }
    void send(int signalNumber) const { kill(-m_pid, signalNumber); }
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

} // namespace morvane
