#include "scoring/score.h"

#include "scoring/append_number.h"

#include <array>
#include <cstdint>
#include <cstring>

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
    for (std::size_t byte = 0; byte < items.size(); ++byte) {
        const int value = byteValue(method, static_cast<char>(byte)); // 0 exactly for the bytes that are no letters
        if (value > 0)
            items[byte] = {{'+', static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)}, 3,
                           static_cast<std::uint8_t>(value)};
    }
    return items;
}

constexpr std::array<std::array<BreakdownItem, 256>, 3> kBreakdownItems{itemsOf(Method::v1), itemsOf(Method::v2),
                                                                         itemsOf(Method::v3)};

// No byte below 0x80 is a letter: eight of them at once add nothing to a Breakdown.
constexpr bool onlyHighBytesScore()
{
    for (int byte = 0; byte < 0x80; ++byte) {
        for (const Method method : kMethods) {
            if (byteValue(method, static_cast<char>(byte)) != 0)
                return false;
        }
    }
    return true;
}
static_assert(onlyHighBytesScore());

} // namespace

int appendBreakdownHead(std::string& out, Method method, char firstByte)
{
    const BreakdownItem& item = kBreakdownItems[methodIndex(method)][static_cast<unsigned char>(firstByte)];
    if (item.size == 0)
        out += '0';
    else
        out.append(item.text.data() + 1, 2);
    return item.value;
}

char* writeBreakdownItems(char* out, Method method, std::string_view bytes, int& sum)
{
    const auto& items = kBreakdownItems[methodIndex(method)];
    const auto put = [&](char byte) {
        // Three bytes are copied whatever the byte; only a letter's advance the end.
        const BreakdownItem& item = items[static_cast<unsigned char>(byte)];
        out[0] = item.text[0];
        out[1] = item.text[1];
        out[2] = item.text[2];
        out += item.size;
        sum += item.value;
    };
    // Eight bytes at a time: runs of spaces, Latin letters and digits, such as the tails of long
    // entries, are passed over whole.
    std::size_t at = 0;
    for (std::uint64_t word; at + sizeof word <= bytes.size(); at += sizeof word) {
        std::memcpy(&word, bytes.data() + at, sizeof word);
        if ((word & 0x8080808080808080) == 0)
            continue;
        for (std::size_t i = at; i < at + sizeof word; ++i)
            put(bytes[i]);
    }
    for (; at < bytes.size(); ++at)
        put(bytes[at]);
    return out;
}

int appendBreakdownItems(std::string& out, Method method, std::string_view bytes)
{
    const std::size_t start = out.size();
    out.resize(start + maxBreakdownItemsSize(bytes.size()));
    int sum = 0;
    const char* end = writeBreakdownItems(out.data() + start, method, bytes, sum);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return sum;
}

void appendBreakdown(std::string& out, Method method, std::string_view combination)
{
    const int sum = appendBreakdownHead(out, method, combination.front())
                    + appendBreakdownItems(out, method, combination.substr(1));
    out += '=';
    appendNumber(out, sum);
}

Score scoreCombination(Method method, std::string_view combination, bool withBreakdown)
{
    Score score{scoreSum(method, combination), {}};
    if (withBreakdown && !combination.empty())
        appendBreakdown(score.breakdown, method, combination);
    return score;
}

} // namespace morvane
