#pragma once

// Realistic name lists of any size for the benchmarks: the real names first, then deterministic
// variations on them (surname stems with Russian suffixes, double surnames, patronymics made
// from first names), so that letter statistics and lengths stay those of real lists.

#include "lists/input_lists.h"

#include <cstddef>
#include <filesystem>

namespace morvane {

/// `dataDir` holds male/ and female/ with fams.txt, names.txt and otch.txt each.
InputLists makeLists(const std::filesystem::path& dataDir, std::size_t fams, std::size_t names, std::size_t otchs);

/// Writes entries as a list file: Windows-1251 bytes, CR LF after each.
void writeListFile(const std::filesystem::path& path, const NameList& entries);

} // namespace morvane
