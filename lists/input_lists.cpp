/*
 * Splits list text into entries at line breaks. entryAt finds where an entry ends and where the
 * next starts. splitEntries walks the text twice with entryAt: first to count the entries and
 * their bytes, then to store them.
 */
#include "lists/input_lists.h"

#include <algorithm>

namespace morvane {

EntryBounds entryAt(std::string_view text, std::size_t start)
{
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    std::size_t next = end;
    // CR LF counts as one break, but LF CR counts as two. "a\r\nb" gives a and b, while "a\n\rb"
    // gives a, an empty entry, then b.
    if (next < text.size() && text[next] == '\r')
        ++next;
    if (next < text.size() && text[next] == '\n')
        ++next;
    return {end, next};
}

NameList splitEntries(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    // Counted first, so that the list takes its room once: growing it would need twice as much.
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (std::size_t start = 0; start < text.size(); ++count) {
        const EntryBounds bounds = entryAt(text, start);
        bytes += bounds.end - start;
        start = bounds.next;
    }
    NameList entries;
    entries.reserve(count, bytes);
    for (std::size_t start = 0; start < text.size();) {
        const EntryBounds bounds = entryAt(text, start);
        entries.push_back(text.substr(start, bounds.end - start));
        start = bounds.next;
    }
    return entries;
}

} // namespace morvane
