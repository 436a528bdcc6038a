#pragma once

// The pages' fixed Russian texts are written in the source as UTF-8 and turned into
// Windows-1251 bytes here, at compile time. Only ASCII and the Russian alphabet are accepted:
// any other character stops the build, so no literal can be mistranslated silently.

#include <array>
#include <cstddef>
#include <string_view>

namespace morvane {

template <std::size_t Capacity>
struct Cp1251Literal {
    std::array<char, Capacity> bytes{};
    std::size_t size = 0;

    constexpr std::string_view view() const { return {bytes.data(), size}; }
    constexpr operator std::string_view() const { return view(); }
};

template <std::size_t N>
consteval Cp1251Literal<N> cp1251(const char (&utf8)[N])
{
    Cp1251Literal<N> out;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.bytes[out.size++] = static_cast<char>(lead);
            continue;
        }
        if ((lead != 0xD0 && lead != 0xD1) || i + 2 >= N)
            throw "only ASCII and Russian letters can be written in Windows-1251 here";
        const auto trail = static_cast<unsigned char>(utf8[++i]);
        const unsigned codePoint = ((lead & 0x1Fu) << 6) | (trail & 0x3Fu);
        unsigned char byte = 0;
        if (codePoint >= 0x410 && codePoint <= 0x44F)
            byte = static_cast<unsigned char>(0xC0 + (codePoint - 0x410));
        else if (codePoint == 0x401)
            byte = 0xA8; // Ё
        else if (codePoint == 0x451)
            byte = 0xB8; // ё
        else
            throw "only ASCII and Russian letters can be written in Windows-1251 here";
        out.bytes[out.size++] = static_cast<char>(byte);
    }
    return out;
}

} // namespace morvane
