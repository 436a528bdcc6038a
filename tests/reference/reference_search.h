#pragma once

// The plain triple loop that the search engine replaces, kept as the measure of what is right:
// every Combination is built and scored byte by byte under methods 1, 2 and 3 in turn.

#include "scoring/letters.h"
#include "lists/input_lists.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace morvane {

struct ReferenceMatch {
    std::size_t fam;
    std::size_t name;
    std::size_t otch;
    Method method;

    bool operator==(const ReferenceMatch&) const = default;
};

/// Calls onMatch for every match, a Combination whose sum under a method is `target`, in
/// surname, first-name, patronymic order, with its Combination, until it returns false.
void referenceSearch(const InputLists& lists,
                     const std::function<bool(const ReferenceMatch&, std::string_view combination)>& onMatch,
                     int target = kMatchTarget);

/// A whole run the plain way, without a window, every page written here and not by the
/// program's page writers: the list pages, the reference loop, with the lists on each match
/// written by opening its page (creating it with its head), appending the line and closing the
/// page again, then the index page. Returns the number of matches.
std::int64_t referenceRun(const InputLists& lists, const std::filesystem::path& workFolder, bool listsOn,
                          int target = kMatchTarget);

} // namespace morvane
