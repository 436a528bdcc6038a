#pragma once

// The folder the window reads its lists from and writes out/ into.

#include <QString>

#include <filesystem>

namespace morvane {

struct WorkFolder {
    std::filesystem::path path;
    /// The installed sample lists that fill in the lists `path` lacks; empty beside the program.
    std::filesystem::path samples{};
};

/// A path as Qt names it: the system's bytes of a file name on POSIX, UTF-16 on Windows.
QString toQString(const std::filesystem::path& path);

/// The folder of the running program.
std::filesystem::path programFolder();

/// Beside the program, as a portable copy is used, when the program's folder holds one of the
/// lists, or when it may be written to and is no installation. Otherwise, as for an installed
/// /usr/bin/morvane, the user's data folder $XDG_DATA_HOME/morvane (by default
/// ~/.local/share/morvane), filled in from the sample lists installed with the program
/// (share/morvane/samples beside its bin folder, which makes it an installation).
WorkFolder chooseWorkFolder(const std::filesystem::path& programDir);

/// Creates the folder and copies into it each sample list it lacks; a list already there is never
/// replaced. Raises FileError naming the folder or the file that could not be made.
void prepareWorkFolder(const WorkFolder& folder);

} // namespace morvane
