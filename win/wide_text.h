#pragma once

// UTF-8 and UTF-16 at the edge of the Win32 API, through the files layer's conversion of paths.

#include "files/file_system.h"

#include <string>
#include <string_view>

namespace morvane {

inline std::wstring wideText(std::string_view utf8)
{
    return pathFromText(utf8).wstring();
}

inline std::string utf8Text(std::wstring_view wide)
{
    return pathText(std::filesystem::path(wide));
}

} // namespace morvane
