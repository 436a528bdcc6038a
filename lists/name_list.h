#pragma once

#include <string>
#include <vector>

namespace morvane {

/// One list's entries in file order, each the Windows-1251 bytes of one name.
using NameList = std::vector<std::string>;

} // namespace morvane
