#pragma once

#include <string>
#include <string_view>

namespace morvane {

/// A list entry as a list box shows it: decoded from Windows-1251, control characters (and 0x98,
/// which the code page leaves undefined) as the replacement character, no more than the bytes a
/// Combination holds, and an ellipsis for the rest.
std::wstring shownEntry(std::string_view entry);

} // namespace morvane
