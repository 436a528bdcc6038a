/*
 * Adds up each method's byte values over at most the first `length` bytes of a text, giving one
 * sum per method.
 */
#include "scoring/sums.h"

#include "scoring/letters.h"

namespace morvane {

Sums sumsOf(std::string_view text, std::size_t length)
{
    Sums sums{};
    for (const char byte : text.substr(0, length)) {
        for (const Method method : kMethods)
            sums[method] += byteValue(method, byte);
    }
    return sums;
}

} // namespace morvane
