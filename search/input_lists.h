#pragma once

// The three name lists the user keeps beside the program.

#include "report/name_list.h"
#include "report/text_file.h"
#include "search/list_encoding.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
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

/// The most bytes of text a list may hold: three lists at the limit take some 15 GB in memory.
inline constexpr std::uintmax_t kListSizeLimit = std::uintmax_t(1) << 30;

/// Reads a file's text as bytes, up to its first NUL. Raises FileError "Cannot open file ..."
/// when it cannot be opened or is not a regular file (a FIFO or a device is never waited on),
/// and "Cannot read file ..." when its text is longer than `sizeLimit`, when it is UTF-16 (its
/// byte-order mark, or NUL in every other byte), when its very first byte is NUL, and when
/// there is not enough memory for it.
std::string readListFile(const std::filesystem::path& path, std::uintmax_t sizeLimit = kListSizeLimit);

/// Reads a whole file into entries.
NameList loadListFile(const std::filesystem::path& path);

/// How one list file was read.
struct ListEncoding {
    Encoding detected; // what its bytes look like
    Encoding read;     // what it was read as: the forced encoding, else the detected one
};

/// Loads fams.txt, names.txt and otch.txt from the program directory into `lists`, in that order.
/// Each file's text (up to its first NUL) is read in `forced`, or else in the encoding detected
/// from its bytes, and converted to Windows-1251 before it is split. Stops at the first file that
/// cannot be read or converted and raises a FileError naming it (and the line and character that
/// have no Windows-1251 form); the lists loaded before it stay.
std::array<ListEncoding, 3> loadInputLists(const std::filesystem::path& programDir, InputLists& lists,
                                           std::optional<Encoding> forced = std::nullopt);

} // namespace morvane
