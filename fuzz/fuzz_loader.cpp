// Any bytes give entries, and the entries with their line breaks re-create the text up to its
// first NUL.

#include "fuzz/fuzz_check.h"
#include "lists/list_loading.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    const morvane::NameList entries = morvane::splitEntries(bytes);

    std::size_t at = 0;
    for (const std::string_view entry : entries) {
        FUZZ_CHECK(entry.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        FUZZ_CHECK(text.substr(at, entry.size()) == entry);
        at += entry.size();
        // Each entry ends with one line break, CR LF, CR or LF, or with the end of the text.
        FUZZ_CHECK(at == text.size() || text[at] == '\r' || text[at] == '\n');
        if (at < text.size() && text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
    }
    FUZZ_CHECK(at == text.size());
    FUZZ_CHECK(entries.empty() == text.empty());
    return 0;
}
