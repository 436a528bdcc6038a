#include "report/html.h"

#include <algorithm>
#include <array>

namespace morvane {

void appendHtmlEscaped(std::string& out, std::string_view text)
{
    static constexpr auto kMarkup = [] {
        std::array<bool, 256> markup{};
        for (const unsigned char byte : {'&', '<', '>', '"'})
            markup[byte] = true;
        return markup;
    }();
    const auto isMarkup = [](char byte) { return kMarkup[static_cast<unsigned char>(byte)]; };
    auto clean = text.begin();
    for (auto byte = std::find_if(clean, text.end(), isMarkup); byte != text.end();
         byte = std::find_if(clean, text.end(), isMarkup)) {
        out.append(clean, byte);
        switch (*byte) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += "&quot;"; break;
        }
        clean = byte + 1;
    }
    out.append(clean, text.end());
}

} // namespace morvane
