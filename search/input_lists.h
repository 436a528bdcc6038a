#pragma once

// The three name lists the user keeps beside the program.

#include "report/name_list.h"
#include "report/text_file.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace morvane {

/// The files of the surnames, the first names and the patronymics, in the order they load.
inline constexpr std::array<const char*, 3> kListFileNames{"fams.txt", "names.txt", "otch.txt"};

struct InputLists {
    NameList fams;
    NameList names;
    NameList otchs;
};

/// Splits text into entries: CR LF, a lone CR and a lone LF each end one entry; the text ends
/// at its first NUL. Entries are kept unchanged, empty ones included; a final line break adds none.
NameList splitEntries(std::string_view text);

/// Reads a whole file as bytes. Raises FileError "Cannot open file ..." when it cannot be read.
std::string readListFile(const std::filesystem::path& path);

/// Reads a whole file into entries.
NameList loadListFile(const std::filesystem::path& path);

/// Turns a list file's bytes into Windows-1251 text before it is split; it may raise an error.
using ListDecoder = std::function<std::string(std::string bytes, const std::filesystem::path& file)>;

/// Loads fams.txt, names.txt and otch.txt from the program directory into `lists`, in that order,
/// through `decode` when one is given (else the bytes are taken as they stand). Stops at the first
/// file that cannot be read or decoded and raises its error; the lists loaded before it stay.
void loadInputLists(const std::filesystem::path& programDir, InputLists& lists, const ListDecoder& decode = {});

} // namespace morvane
