#pragma once

// The per-letter match pages: one page per folded first byte of the matching Combinations.

#include "scoring/letters.h"

#include <filesystem>
#include <string_view>

namespace morvane {

/// out/fam_nam_sur_<code>.html, the page of the matches whose folded first byte is `code`.
std::filesystem::path letterFilePath(const std::filesystem::path& outDir, int code);

/// Deletes all 256 possible pages; a page that is absent or cannot be deleted is passed over.
void clearLetterFiles(const std::filesystem::path& outDir);

/// Appends one match line to its letter's page, creating the page with its head when needed.
void appendMatchLine(const std::filesystem::path& outDir, std::string_view combination,
                     std::string_view breakdown, Method method);

/// Ends every page that exists with its closing line.
void closeLetterFiles(const std::filesystem::path& outDir);

} // namespace morvane
