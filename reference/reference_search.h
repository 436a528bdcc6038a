#pragma once

// The plain triple loop that the search engine replaces, kept as the measure of what is right:
// every Combination is built and scored byte by byte under methods 1, 2 and 3 in turn.

#include "scoring/letters.h"
#include "search/input_lists.h"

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

/// Calls onMatch for every match in surname, first-name, patronymic order, with its Combination,
/// until it returns false.
void referenceSearch(const InputLists& lists,
                     const std::function<bool(const ReferenceMatch&, std::string_view combination)>& onMatch);

/// Writes one match into its letter page as the plain program does: open the page (creating it
/// with its head), append the line, close it again.
void referenceAppendMatch(const std::filesystem::path& outDir, std::string_view combination, Method method);

} // namespace morvane
