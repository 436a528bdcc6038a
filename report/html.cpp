#include "report/html.h"

#include <algorithm>

namespace morvane {

char* writeHtmlEscaped(char* out, std::string_view text)
{
    const auto put = [&out](std::string_view piece) { out = std::copy(piece.begin(), piece.end(), out); };
    for (const char byte : text) {
        switch (byte) {
        case '&': put("&amp;"); break;
        case '<': put("&lt;"); break;
        case '>': put("&gt;"); break;
        case '"': put("&quot;"); break;
        default: *out++ = byte;
        }
    }
    return out;
}

void appendHtmlEscaped(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out.resize(start + maxHtmlEscapedSize(text.size()));
    const char* end = writeHtmlEscaped(out.data() + start, text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

} // namespace morvane
