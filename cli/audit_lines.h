#pragma once

// The audit's findings as morvane-cli --check prints them.

#include "lists/list_audit.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace morvane {

/// Prints one line per finding, "file:line: entry: reason", the entry as UTF-8; "file: reason"
/// for the file as a whole.
void printFindings(std::ostream& out, const std::string& file, const std::vector<Finding>& findings);

/// How a list was read and how sure its detection was, for --check: "read as KOI8-R, sure by how
/// its letters read (the next likeliest: Windows-1251)".
std::string readingText(const ListEncoding& encoding);

/// The closing line: how many findings of each kind.
void printFindingCounts(std::ostream& out, const std::array<std::size_t, kFindingKinds>& counts);

} // namespace morvane
