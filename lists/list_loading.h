#pragma once

// Reading the three lists from their files, each in its own encoding.

#include "lists/input_lists.h"
#include "lists/list_encoding.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace morvane {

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

/// Loads fams.txt, names.txt and otch.txt from the work folder into `lists`, in that order.
/// Each file's text (up to its first NUL) is read in `forced`, or else in the encoding detected
/// from its bytes, and converted to Windows-1251 before it is split. Stops at the first file that
/// cannot be read or converted and raises a FileError naming it (and the line and character that
/// have no Windows-1251 form); the lists loaded before it stay.
std::array<ListEncoding, 3> loadInputLists(const std::filesystem::path& workFolder, InputLists& lists,
                                           std::optional<Encoding> forced = std::nullopt);

} // namespace morvane
