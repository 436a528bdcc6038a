#pragma once

// Runs the built morvane-cli as a user would, through the shell, and collects what it printed.

#include "tests/test_files.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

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

} // namespace morvane
