#include "lists/input_lists.h"

#include <algorithm>

namespace morvane {

NameList splitEntries(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    NameList entries;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        entries.emplace_back(text.substr(start, end - start));
        start = end;
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return entries;
}

} // namespace morvane
