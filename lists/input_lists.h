#pragma once

// The three name lists the user keeps beside the program.

#include "lists/name_list.h"

#include <array>
#include <string_view>

namespace morvane {

/// The files of the surnames, the first names and the patronymics, in the order they load.
inline constexpr std::array<const char*, 3> kListFileNames{"fams.txt", "names.txt", "otch.txt"};

struct InputLists {
    NameList fams;
    NameList names;
    NameList otchs;
};

/// Where the entry that starts at `start` ends, and where the next one starts: CR LF, a lone CR
/// and a lone LF each end one entry.
struct EntryBounds {
    std::size_t end;
    std::size_t next;
};
EntryBounds entryAt(std::string_view text, std::size_t start);

/// Splits text into entries as entryAt finds them; the text ends at its first NUL. Entries are
/// kept unchanged, empty ones included; a final line break adds none.
NameList splitEntries(std::string_view text);

} // namespace morvane
