#include "lists/input_lists.h"

#include <algorithm>

namespace morvane {

EntryBounds entryAt(std::string_view text, std::size_t start)
{
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r')
        ++next;
    if (next < text.size() && text[next] == '\n')
        ++next;
    return {end, next};
}

NameList splitEntries(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    NameList entries;
    for (std::size_t start = 0; start < text.size();) {
        const EntryBounds bounds = entryAt(text, start);
        entries.emplace_back(text.substr(start, bounds.end - start));
        start = bounds.next;
    }
    return entries;
}

} // namespace morvane
