#include "lists/input_lists.h"
#include "lists/list_encoding.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace morvane {

namespace {

// The code points of the bytes 0x80-0xFF; 0 where the code page has no character.
using UpperHalf = std::array<char16_t, 128>;

constexpr UpperHalf kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415,
    0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431,
    0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F,
};

constexpr UpperHalf kKoi8r = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, 0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588,
    0x258C, 0x2590, 0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248, 0x2264, 0x2265, 0x00A0, 0x2321,
    0x00B0, 0x00B2, 0x00B7, 0x00F7, 0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556, 0x2557, 0x2558,
    0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E, 0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9, 0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435,
    0x0444, 0x0433, 0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x044F, 0x0440, 0x0441,
    0x0442, 0x0443, 0x0436, 0x0432, 0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A, 0x042E, 0x0410,
    0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413, 0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412, 0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429,
    0x0427, 0x042A,
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct CodePoint {
    char32_t value;
    std::size_t length; // 0 when the bytes start no well-formed character
};

/// The UTF-8 character at `at`, held to the forms of RFC 3629.
CodePoint decodeUtf8(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0; // anything below is an overlong form
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return {0, 0};
    }
    if (at + length > text.size())
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0, 0};
        value = value << 6 | (byte(i) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {0, 0};
    return {value, length};
}

/// The Windows-1251 byte of a code point; nothing when the code page has no form for it.
std::optional<char> windows1251Byte(char32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<char>(codePoint);
    if (codePoint >= 0x0410 && codePoint <= 0x044F) // the Russian letters, nearly every character of a list
        return static_cast<char>(codePoint - 0x0410 + 0xC0);
    const auto* found = std::find(kWindows1251.begin(), kWindows1251.end(), codePoint);
    if (found == kWindows1251.end())
        return std::nullopt;
    return static_cast<char>(0x80 + (found - kWindows1251.begin()));
}

std::string toUtf8(char32_t codePoint)
{
    std::string text;
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | codePoint >> 6);
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | codePoint >> 12);
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | codePoint >> 18);
        text += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return text;
}

/// The line of a byte offset, its lines as the list's entries.
std::size_t lineOf(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    for (std::size_t start = 0; (start = entryAt(text, start).next) <= offset && start < text.size();)
        ++line;
    return line;
}

[[noreturn]] void throwNoForm(std::string_view text, std::size_t at, char32_t codePoint)
{
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(codePoint));
    throw ConversionError(lineOf(text, at), "\"" + toUtf8(codePoint) + "\" (" + number + ")",
                          "which has no Windows-1251 form");
}

std::string utf8ToWindows1251(std::string_view text)
{
    std::string converted;
    converted.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint character = decodeUtf8(text, at);
        if (character.length == 0)
            throw ConversionError(lineOf(text, at), "the byte " + hexByte(static_cast<unsigned char>(text[at])),
                                  "which is not UTF-8");
        const std::optional<char> byte = windows1251Byte(character.value);
        if (!byte)
            throwNoForm(text, at, character.value);
        converted += *byte;
        at += character.length;
    }
    return converted;
}

std::string koi8rToWindows1251(std::string_view text)
{
    // Every KOI8-R byte is a character; the Windows-1251 byte of each is looked up once.
    static const std::array<int, 256> kBytes = [] {
        std::array<int, 256> bytes{};
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t codePoint = byte < 0x80 ? byte : kKoi8r[byte - 0x80];
            const std::optional<char> converted = windows1251Byte(codePoint);
            bytes[byte] = converted ? static_cast<unsigned char>(*converted) : -1;
        }
        return bytes;
    }();
    std::string converted(text.size(), '\0');
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (kBytes[byte] < 0)
            throwNoForm(text, at, kKoi8r[byte - 0x80]);
        converted[at] = static_cast<char>(kBytes[byte]);
    }
    return converted;
}

enum class NameShape { none, koi8r, windows1251 };

/// Whether a line has the shape of a name, a capital then small letters (up to the first byte
/// that is no Cyrillic letter), in KOI8-R or in Windows-1251. Both code pages keep their
/// letters in 0xC0-0xFF, one case in each half, but in opposite order.
NameShape nameShape(std::string_view line)
{
    if (line.size() < 2 || static_cast<unsigned char>(line[0]) < 0xC0 || static_cast<unsigned char>(line[1]) < 0xC0)
        return NameShape::none;
    const bool firstInUpperHalf = static_cast<unsigned char>(line[0]) >= 0xE0;
    for (const char byte : line.substr(1)) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0xC0)
            break;
        if ((value >= 0xE0) == firstInUpperHalf)
            return NameShape::none;
    }
    return firstInUpperHalf ? NameShape::koi8r : NameShape::windows1251;
}

bool looksLikeKoi8r(std::string_view bytes)
{
    // The entries that begin with two Cyrillic letters count; Latin, all-digit and one-letter
    // entries say nothing either way, nor does the shape of an entry in one case only.
    std::size_t counted = 0;
    std::size_t koi8rNames = 0;
    std::size_t windows1251Names = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        const EntryBounds bounds = entryAt(bytes, start);
        const std::string_view line = bytes.substr(start, bounds.end - start);
        if (line.size() >= 2 && static_cast<unsigned char>(line[0]) >= 0xC0 && static_cast<unsigned char>(line[1]) >= 0xC0) {
            ++counted;
            const NameShape shape = nameShape(line);
            koi8rNames += shape == NameShape::koi8r;
            windows1251Names += shape == NameShape::windows1251;
        }
        start = bounds.next;
    }
    // At least half of the counted entries are KOI8-R names, and nine in ten of those with a
    // visible case order: a Windows-1251 list of names would need nearly all of them typed with
    // the cases swapped.
    return koi8rNames > 0 && koi8rNames * 2 >= counted && koi8rNames >= 9 * windows1251Names;
}

} // namespace

std::string hexByte(unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

ConversionError::ConversionError(std::size_t line, std::string character, std::string_view problem)
    : std::runtime_error("line " + std::to_string(line) + " holds " + character + ", " + std::string(problem))
    , m_line(line)
    , m_character(std::move(character))
    , m_problem(problem)
{
}

std::string_view encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::windows1251:
        return "Windows-1251";
    case Encoding::utf8:
        return "UTF-8";
    case Encoding::koi8r:
        return "KOI8-R";
    }
    return {};
}

std::optional<Encoding> encodingNamed(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (lower == "windows-1251" || lower == "windows1251" || lower == "cp1251")
        return Encoding::windows1251;
    if (lower == "utf-8" || lower == "utf8")
        return Encoding::utf8;
    if (lower == "koi8-r" || lower == "koi8r")
        return Encoding::koi8r;
    return std::nullopt;
}

std::string toWindows1251(std::string_view text, Encoding from)
{
    switch (from) {
    case Encoding::utf8:
        return utf8ToWindows1251(text);
    case Encoding::koi8r:
        return koi8rToWindows1251(text);
    case Encoding::windows1251:
        break;
    }
    return std::string(text);
}

std::string windows1251ToUtf8(std::string_view bytes)
{
    static const std::array<std::string, 256> kCharacters = [] {
        std::array<std::string, 256> characters;
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t codePoint = byte < 0x80 ? byte : kWindows1251[byte - 0x80];
            characters[byte] = byte >= 0x80 && codePoint == 0 ? toUtf8(0xFFFD) : toUtf8(codePoint);
        }
        return characters;
    }();
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes)
        text += kCharacters[static_cast<unsigned char>(byte)];
    return text;
}

bool isValidUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = decodeUtf8(bytes, at).length;
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

Encoding detectEncoding(std::string_view bytes)
{
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
    if (ascii)
        return Encoding::windows1251;
    if (isValidUtf8(bytes))
        return Encoding::utf8;
    return looksLikeKoi8r(bytes) ? Encoding::koi8r : Encoding::windows1251;
}

std::string listToWindows1251(std::string bytes, Encoding encoding)
{
    if (encoding == Encoding::windows1251)
        return bytes;
    std::string_view text = bytes;
    if (encoding == Encoding::utf8 && text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    return toWindows1251(text, encoding);
}

} // namespace morvane
