#pragma once

// A number written in decimal, without a stream or a temporary string: pages, summaries and
// exports write millions of them.

#include <charconv>
#include <concepts>
#include <cstddef>
#include <limits>
#include <string>

namespace morvane {

/// The most characters a number of its type takes in decimal, its sign included.
template <std::integral Number>
inline constexpr std::size_t kMaxDecimalSize = std::numeric_limits<Number>::digits10 + 2;

/// Writes `number` into memory with room for kMaxDecimalSize of its type; returns the end of it.
template <std::integral Number>
char* writeNumber(char* out, Number number)
{
    return std::to_chars(out, out + kMaxDecimalSize<Number>, number).ptr;
}

template <std::integral Number>
void appendNumber(std::string& out, Number number)
{
    char digits[kMaxDecimalSize<Number>];
    out.append(digits, writeNumber(digits, number));
}

} // namespace morvane
