#pragma once

// Letters of Windows-1251 text and their values under the three numbering methods.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvane {

/// The sum that makes a Combination a match under a method, unless a run is given another.
inline constexpr int kMatchTarget = 666;

/// The longest Combination; longer joins are cut to their first bytes.
inline constexpr std::size_t kMaxCombinationBytes = 255;

enum class Method { v1 = 1, v2 = 2, v3 = 3 };

inline constexpr std::array<Method, 3> kMethods{Method::v1, Method::v2, Method::v3};

/// Where a method's entry stands in a table of the three, from 0.
constexpr std::size_t methodIndex(Method method)
{
    return static_cast<std::size_t>(method) - 1;
}

/// One value for each method, looked up by the method.
template <typename T>
struct PerMethod {
    std::array<T, 3> values{};

    constexpr T& operator[](Method method) { return values[methodIndex(method)]; }
    constexpr const T& operator[](Method method) const { return values[methodIndex(method)]; }
    auto operator<=>(const PerMethod&) const = default;
};

/// "v1", "v2" or "v3": the name of a method on the pages.
constexpr std::string_view methodTag(Method method)
{
    constexpr std::array<std::string_view, 3> tags{"v1", "v2", "v3"};
    return tags[methodIndex(method)];
}

/// Upper-cases Latin a-z and Cyrillic а-я; every other byte is returned as it is.
/// The small ё (0xB8) is deliberately not folded to Ё (0xA8), so it is no letter and scores 0.
constexpr unsigned char foldLetter(unsigned char byte)
{
    if ((byte >= 0x61 && byte <= 0x7A) || byte >= 0xE0)
        return static_cast<unsigned char>(byte - 0x20);
    return byte;
}

/// Alphabet position 1..33 of a folded Cyrillic capital (Ё is 7), 0 for any other byte.
constexpr int letterNumber(unsigned char folded)
{
    if (folded >= 0xC0 && folded <= 0xC5)
        return folded - 0xC0 + 1;
    if (folded == 0xA8)
        return 7;
    if (folded >= 0xC6 && folded <= 0xDF)
        return folded - 0xC0 + 2;
    return 0;
}

namespace detail {

// Each method lays the 33 letters row by row into a grid of `columns` columns; a letter's
// value is its row digit followed by its column digit.
constexpr std::array<std::uint8_t, 256> gridValues(bool reversed, int columns)
{
    std::array<std::uint8_t, 256> values{};
    for (std::size_t byte = 0; byte < values.size(); ++byte) {
        const int position = letterNumber(static_cast<unsigned char>(byte));
        if (position == 0)
            continue;
        const int k = reversed ? 34 - position : position;
        values[byte] = static_cast<std::uint8_t>(10 * ((k - 1) / columns + 1) + (k - 1) % columns + 1);
    }
    return values;
}

inline constexpr std::array<std::array<std::uint8_t, 256>, 3> kLetterValues{
    gridValues(true, 9), gridValues(false, 6), gridValues(false, 7)};

// The same values looked up by the byte as it stands, before folding: what the scoring loops use.
constexpr std::array<std::uint8_t, 256> unfoldedValues(const std::array<std::uint8_t, 256>& folded)
{
    std::array<std::uint8_t, 256> values{};
    for (std::size_t byte = 0; byte < values.size(); ++byte)
        values[byte] = folded[foldLetter(static_cast<unsigned char>(byte))];
    return values;
}

inline constexpr std::array<std::array<std::uint8_t, 256>, 3> kByteValues{
    unfoldedValues(kLetterValues[0]), unfoldedValues(kLetterValues[1]), unfoldedValues(kLetterValues[2])};

} // namespace detail

/// The largest sum a Combination can reach: its every byte the letter of the largest value
/// under some method. No target above it can ever be met.
inline constexpr int kLargestSum = [] {
    int largest = 0;
    for (const auto& values : detail::kLetterValues) {
        for (const std::uint8_t value : values)
            largest = value > largest ? value : largest;
    }
    return static_cast<int>(kMaxCombinationBytes) * largest;
}();

/// Value 0..63 of a folded byte under a method; 0 for every byte that is not a letter.
constexpr int letterValue(Method method, unsigned char folded)
{
    return detail::kLetterValues[methodIndex(method)][folded];
}

/// Value of a byte as it stands in the text: letterValue(method, foldLetter(byte)).
constexpr int byteValue(Method method, char byte)
{
    return detail::kByteValues[methodIndex(method)][static_cast<unsigned char>(byte)];
}

} // namespace morvane
