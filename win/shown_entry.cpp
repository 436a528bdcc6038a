#include "win/shown_entry.h"

#include "desktop/window_layout.h"

#include <algorithm>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace morvane {

std::wstring shownEntry(std::string_view entry)
{
    // Laying out a line of megabytes would stall the window for seconds.
    const int shown = static_cast<int>(std::min(entry.size(), kShownEntryBytes));
    std::wstring text(static_cast<std::size_t>(shown), L'\0');
    // Every byte of the code page is one UTF-16 unit.
    MultiByteToWideChar(1251, 0, entry.data(), shown, text.data(), shown);
    for (wchar_t& character : text) {
        if (character < 0x20 || (character >= 0x7F && character <= 0x9F))
            character = L'\uFFFD';
    }
    if (static_cast<std::size_t>(shown) < entry.size())
        text += L'\u2026';
    return text;
}

} // namespace morvane
