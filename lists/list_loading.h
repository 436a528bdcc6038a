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

/// The encodings --encoding forces, one a list in the order of kListFileNames; none: each
/// file's own.
using ForcedEncodings = std::array<std::optional<Encoding>, 3>;

/// Reads a file's text as bytes, up to its first NUL, or up to its first NUL character where it
/// is UTF-16: read in `forced`, or shown by a byte-order mark or its zero bytes. Raises FileError
/// "Cannot open file ..." when it cannot be opened or is not a regular file (a FIFO or a device
/// is never waited on), and "Cannot read file ..." when it is longer than `sizeLimit` (told from
/// its size before it is read, whatever its text), when its very first byte is NUL and no
/// encoding is forced, and when there is not enough memory for it.
std::string readListFile(const std::filesystem::path& path, std::uintmax_t sizeLimit = kListSizeLimit,
                         std::optional<Encoding> forced = std::nullopt);

/// Reads a whole file into entries, its bytes as they stand.
NameList loadListFile(const std::filesystem::path& path);

/// How one list file was read.
struct ListEncoding {
    Detection detected; // what its bytes look like
    Encoding read;      // what it was read as: the forced encoding, else the detected one
    bool forced = false;
};

/// Loads fams.txt, names.txt and otch.txt from the work folder into `lists`, in that order.
/// Each file's text is read in its forced encoding, or else in the encoding detected from its
/// bytes, and converted to Windows-1251 before it is split. Stops at the first file that cannot
/// be read or converted and raises a FileError naming it (and the line and character that have
/// no Windows-1251 form, or the bytes of a file that is UTF-8 or UTF-16 but for them); the lists
/// loaded before it stay.
std::array<ListEncoding, 3> loadInputLists(const std::filesystem::path& workFolder, InputLists& lists,
                                           const ForcedEncodings& forced = {});

} // namespace morvane
