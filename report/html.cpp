#include "report/html.h"

namespace morvane {

void appendHtmlEscaped(std::string& out, std::string_view text)
{
    for (const char byte : text) {
        switch (byte) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += byte;
        }
    }
}

} // namespace morvane
