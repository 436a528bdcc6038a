#pragma once

// What morvane-cli asks of the operating system: its command line, the requests to stop that a
// user or the system sends, and the terminal the progress line is drawn on. One file per system
// holds it: platform_posix.cpp, platform_windows.cpp.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane {

/// The words of the command line as UTF-8, the program's name first. Windows hands a program
/// its arguments in the ANSI code page, where "Иван" may not survive; they are taken from the
/// wide command line instead.
std::vector<std::string> commandLineWords(int argc, char* argv[]);

/// Readies the console for the program's UTF-8 output and the progress line's escapes.
void prepareConsole();

/// Readies the program for a run. From here on a request to stop (Ctrl-C, termination, a
/// closed terminal) asks the run to stop instead of ending the program, unless the program was
/// started to ignore it; after the first, a second Ctrl-C ends the program at once. A write past
/// the file-size limit fails as a write error instead of ending the program.
void prepareForRun();

/// Whether a request to stop has come since prepareForRun().
bool stopRequested();

/// Ends the program as the request to stop would have ended it had it not been caught, so that
/// whoever started the program sees how it ended. Returns only when no request came.
void endAsStopRequested();

/// The export's name in full, so that every message names it so. "-" stays as it is, and so on
/// Windows does a name in the device namespace (\\.\pipe\x, \\?\C:\x): made absolute, it
/// would name a file.
std::filesystem::path fullOutputName(const std::filesystem::path& name);

bool isTerminal(std::FILE* stream);

/// The width in columns of the terminal `stream` writes to; 0 when it is unknown.
int terminalColumns(std::FILE* stream);

} // namespace morvane
