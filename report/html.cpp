/*
 * Writes text with HTML markup characters replaced by entities, either into raw memory or onto the
 * end of a string.
 */
#include "report/html.h"

#include <algorithm>
#include <array>

namespace morvane {

char* writeHtmlEscaped(char* out, std::string_view text)
{
    // The lookup table is built once, at compile time, marking the four bytes that need an entity.
    static constexpr auto kMarkup = [] {
        std::array<bool, 256> markup{};
        for (const char byte : {'&', '<', '>', '"'})
            markup[static_cast<unsigned char>(byte)] = true;
        return markup;
    }();
    const auto isMarkup = [](char byte) { return kMarkup[static_cast<unsigned char>(byte)]; };

    // Runs of plain bytes, nearly all of a name, are copied whole.
    auto plain = text.begin();
    for (auto markup = std::find_if(plain, text.end(), isMarkup); markup != text.end();
         markup = std::find_if(plain, text.end(), isMarkup)) {
        out = std::copy(plain, markup, out);
        const std::string_view entity = *markup == '&' ? "&amp;" : *markup == '<' ? "&lt;" : *markup == '>' ? "&gt;" : "&quot;";
        out = std::copy(entity.begin(), entity.end(), out);
        plain = markup + 1;
    }
    return std::copy(plain, text.end(), out);
}

std::string pageHead(int target)
{
    return std::string(kPageMeta) + "<title>" + std::to_string(target) + "</title>";
}

void appendHtmlEscaped(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    // Room is made for the worst case of six bytes per input byte, the length of "&quot;", and
    // then trimmed to what was written. For example, "a<b" gets 18 bytes of room and ends as the 6
    // bytes "a&lt;b".
    out.resize(start + maxHtmlEscapedSize(text.size()));
    const char* end = writeHtmlEscaped(out.data() + start, text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

} // namespace morvane
