#pragma once

// The pages every match line links to, one per method: how the method values the letters and
// how a Combination's sum is formed.

#include "files/file_system.h"
#include "scoring/letters.h"

#include <filesystem>
#include <string>

namespace morvane {

/// v1_d.htm, v2_d.htm or v3_d.htm: the name the match lines link to.
std::filesystem::path methodPageName(Method method);

/// The page of a method, lines ending in CR LF.
std::string methodPage(Method method);

/// Writes the method pages that are missing from `out`. A name that exists in any form (a page
/// of the user's own, a link, a folder) is left alone; a page that cannot be written whole is
/// removed again and its error raised.
void writeMissingMethodPages(const Folder& out);

} // namespace morvane
