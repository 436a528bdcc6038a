#pragma once

// The folder a window reads its lists from and writes out/ into: beside the program for a
// portable copy, else the user's own folder filled in from the installed samples.

#include <filesystem>

namespace morvane {

struct WorkFolder {
    std::filesystem::path path;
    /// The installed sample lists that fill in the lists `path` lacks; empty beside the program.
    std::filesystem::path samples{};
};

/// The folder of the running program.
std::filesystem::path programFolder();

/// The user's own folder for the program's lists: $XDG_DATA_HOME/morvane (by default
/// ~/.local/share/morvane), or %LOCALAPPDATA%\Morvane on Windows.
std::filesystem::path userDataFolder();

/// Whether this process may create files in `dir`, as the system's access rules decide.
bool mayWriteTo(const std::filesystem::path& dir);

/// Beside the program, as a portable copy is used, when the program's folder holds one of the
/// lists, or when it may be written to and is no installation. Otherwise, as for an installed
/// program, userDataFolder(), filled in from the sample lists installed with the program (at
/// MORVANE_SAMPLES_FROM_BIN from its folder, which makes it an installation).
WorkFolder chooseWorkFolder(const std::filesystem::path& programDir);

/// Creates the folder and copies into it each sample list it lacks; a list already there is never
/// replaced. Raises FileError naming the folder or the file that could not be made.
void prepareWorkFolder(const WorkFolder& folder);

} // namespace morvane
