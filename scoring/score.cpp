#include "scoring/score.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace morvane {

int scoreSum(Method method, std::string_view combination)
{
    int sum = 0;
    for (const char byte : combination)
        sum += byteValue(method, byte);
    return sum;
}

namespace {

// What a byte adds to a Breakdown after its first item: "+NN" for a letter, nothing for any other
// byte. Every value has two digits, so a Breakdown is written by copying these.
struct BreakdownItem {
    std::array<char, 3> text;
    std::uint8_t size;
    std::uint8_t value;
};

constexpr std::array<BreakdownItem, 256> itemsOf(Method method)
{
    std::array<BreakdownItem, 256> items{};
    for (int byte = 0; byte < 256; ++byte) {
        const int value = byteValue(method, static_cast<char>(byte)); // 0 exactly for the bytes that are no letters
        if (value > 0)
            items[byte] = {{'+', static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)}, 3,
                           static_cast<std::uint8_t>(value)};
    }
    return items;
}

constexpr std::array<std::array<BreakdownItem, 256>, 3> kBreakdownItems{itemsOf(Method::v1), itemsOf(Method::v2),
                                                                         itemsOf(Method::v3)};

} // namespace

void appendBreakdown(std::string& out, Method method, std::string_view combination)
{
    const auto& items = kBreakdownItems[static_cast<int>(method) - 1];
    const std::size_t start = out.size();
    out.resize(start + 3 * combination.size() + 16);
    char* next = out.data() + start;

    // The first byte's value is written even when it is no letter.
    const BreakdownItem& first = items[static_cast<unsigned char>(combination.front())];
    int sum = first.value;
    if (first.size == 0) {
        *next++ = '0';
    } else {
        *next++ = first.text[1];
        *next++ = first.text[2];
    }
    for (const char byte : combination.substr(1)) {
        // Three bytes are copied whatever the byte; only a letter's advance the end.
        const BreakdownItem& item = items[static_cast<unsigned char>(byte)];
        next[0] = item.text[0];
        next[1] = item.text[1];
        next[2] = item.text[2];
        next += item.size;
        sum += item.value;
    }
    *next++ = '=';
    next = std::to_chars(next, out.data() + out.size(), sum).ptr;
    out.resize(static_cast<std::size_t>(next - out.data()));
}

Score scoreCombination(Method method, std::string_view combination, bool withBreakdown)
{
    Score score{scoreSum(method, combination), {}};
    if (withBreakdown && !combination.empty())
        appendBreakdown(score.breakdown, method, combination);
    return score;
}

} // namespace morvane
