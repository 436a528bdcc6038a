#pragma once

// The three name lists the user keeps beside the program.

#include "report/run_report.h"

#include <filesystem>
#include <string_view>

namespace morvane {

struct InputLists {
    NameList fams;
    NameList names;
    NameList otchs;
};

/// Splits text into entries: CR LF, a lone CR and a lone LF each end one entry; the text ends
/// at its first NUL. Entries are kept unchanged, empty ones included; a final line break adds none.
NameList splitEntries(std::string_view text);

/// Reads a whole file into entries. Raises FileError "Cannot open file ..." when it cannot be read.
NameList loadListFile(const std::filesystem::path& path);

/// Loads fams.txt, names.txt and otch.txt from the program directory into `lists`, in that order.
/// Stops at the first file that cannot be read and raises its error; the lists loaded before it stay.
void loadInputLists(const std::filesystem::path& programDir, InputLists& lists);

} // namespace morvane
