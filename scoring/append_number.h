#pragma once

// A number appended to text in decimal, without a stream or a temporary string: pages, summaries
// and exports write millions of them.

#include <charconv>
#include <concepts>
#include <string>

namespace morvane {

template <std::integral Number>
void appendNumber(std::string& out, Number number)
{
    char digits[24]; // the longest 64-bit number and its sign
    out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

} // namespace morvane
