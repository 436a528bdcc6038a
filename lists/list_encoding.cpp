#include "lists/input_lists.h"
#include "lists/list_encoding.h"

#include "lists/letter_pairs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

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

constexpr UpperHalf kCp866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B,
    0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439,
    0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441,
    0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4,
    0x25A0, 0x00A0,
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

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

[[noreturn]] void throwNoForm(std::size_t line, char32_t codePoint)
{
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(codePoint));
    throw ConversionError(line, "\"" + toUtf8(codePoint) + "\" (" + number + ")", "which has no Windows-1251 form");
}

/// The error of bytes that start no character of `encoding`, named one by one.
ConversionError notCharacters(std::size_t line, std::string_view bytes, std::string_view encoding)
{
    std::string listed;
    for (const char byte : bytes)
        listed += (listed.empty() ? "" : " ") + hexByte(static_cast<unsigned char>(byte));
    const bool one = bytes.size() == 1;
    return ConversionError(line, (one ? "the byte " : "the bytes ") + listed,
                           (one ? "which is not " : "which are not ") + std::string(encoding));
}

/// How many bytes an ill-formed UTF-8 sequence at `at` takes: its first byte and the
/// continuation bytes after it, as far as a character of that first byte would reach.
std::size_t badUtf8Length(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t reach = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t length = 1;
    while (length < reach && at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

std::string utf8ToWindows1251(std::string_view text)
{
    std::string converted;
    converted.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint character = decodeUtf8(text, at);
        if (character.length == 0)
            throw notCharacters(lineOf(text, at), text.substr(at, badUtf8Length(text, at)), "UTF-8");
        const std::optional<char> byte = windows1251Byte(character.value);
        if (!byte)
            throwNoForm(lineOf(text, at), character.value);
        converted += *byte;
        at += character.length;
    }
    return converted;
}

char32_t utf16Unit(std::string_view text, std::size_t at, bool bigEndian)
{
    const auto first = static_cast<unsigned char>(text[at]);
    const auto second = static_cast<unsigned char>(text[at + 1]);
    return bigEndian ? char32_t(first) << 8 | second : char32_t(second) << 8 | first;
}

/// The UTF-16 character at `at`; length 0 for a surrogate without its pair or a cut last byte.
CodePoint decodeUtf16(std::string_view text, std::size_t at, bool bigEndian)
{
    if (at + 2 > text.size())
        return {0, 0};
    const char32_t unit = utf16Unit(text, at, bigEndian);
    if (unit < 0xD800 || unit > 0xDFFF)
        return {unit, 2};
    if (unit >= 0xDC00 || at + 4 > text.size())
        return {0, 0};
    const char32_t low = utf16Unit(text, at + 2, bigEndian);
    if (low < 0xDC00 || low > 0xDFFF)
        return {0, 0};
    return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 4};
}

/// The line of a byte offset of UTF-16 text, by the one rule of lineOf: its units up to the one
/// at `offset`, each as a byte (its own where it is ASCII).
std::size_t utf16LineOf(std::string_view text, std::size_t offset, bool bigEndian)
{
    std::string units;
    units.reserve(offset / 2 + 1);
    for (std::size_t at = 0; at + 1 < text.size() && at <= offset; at += 2) {
        const char32_t unit = utf16Unit(text, at, bigEndian);
        units += unit < 0x80 ? static_cast<char>(unit) : 'x';
    }
    return lineOf(units + 'x', offset / 2);
}

[[noreturn]] void throwNotUtf16(std::string_view text, std::size_t at, bool bigEndian)
{
    throw notCharacters(utf16LineOf(text, at, bigEndian), text.substr(at, std::min<std::size_t>(2, text.size() - at)),
                        "UTF-16");
}

std::string utf16ToWindows1251(std::string_view text, bool bigEndian)
{
    std::string converted;
    converted.reserve(text.size() / 2);
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint character = decodeUtf16(text, at, bigEndian);
        if (character.length == 0)
            throwNotUtf16(text, at, bigEndian);
        const std::optional<char> byte = windows1251Byte(character.value);
        if (!byte)
            throwNoForm(utf16LineOf(text, at, bigEndian), character.value);
        converted += *byte;
        at += character.length;
    }
    return converted;
}

// The Windows-1251 byte of each byte of a single-byte code page; -1 where there is none.
using ByteMap = std::array<int, 256>;

ByteMap windows1251BytesOf(const UpperHalf& upperHalf)
{
    ByteMap bytes{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const std::optional<char> converted = windows1251Byte(byte < 0x80 ? byte : upperHalf[byte - 0x80]);
        bytes[byte] = converted ? static_cast<unsigned char>(*converted) : -1;
    }
    return bytes;
}

const ByteMap& koi8rBytes()
{
    static const ByteMap kBytes = windows1251BytesOf(kKoi8r);
    return kBytes;
}

const ByteMap& cp866Bytes()
{
    static const ByteMap kBytes = windows1251BytesOf(kCp866);
    return kBytes;
}

std::string singleByteToWindows1251(std::string_view text, const UpperHalf& upperHalf, const ByteMap& bytes)
{
    std::string converted(text.size(), '\0');
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (bytes[byte] < 0)
            throwNoForm(lineOf(text, at), upperHalf[byte - 0x80]);
        converted[at] = static_cast<char>(bytes[byte]);
    }
    return converted;
}

// ---- Telling the encoding ----

constexpr std::uint8_t kBoundary = 0;
constexpr std::uint8_t kJunk = 0xFF;

/// The model's state of a character: a Russian letter, a boundary (ASCII), or junk (anything
/// else beyond ASCII: what a wrong code page makes of letters).
std::uint8_t stateOf(char32_t codePoint)
{
    if (codePoint < 0x80)
        return kBoundary;
    if (codePoint >= 0x0410 && codePoint <= 0x044F)
        return static_cast<std::uint8_t>((codePoint - 0x0410) % 32 + 1);
    if (codePoint == 0x0401 || codePoint == 0x0451)
        return 6; // ё as е
    return kJunk;
}

using StateMap = std::array<std::uint8_t, 256>;

StateMap statesOf(const UpperHalf& upperHalf)
{
    StateMap states{};
    for (std::size_t byte = 0; byte < 256; ++byte)
        states[byte] = byte < 0x80 ? kBoundary : upperHalf[byte - 0x80] == 0 ? kJunk : stateOf(upperHalf[byte - 0x80]);
    return states;
}

/// What a junk character costs: as much as the least likely pair.
std::uint8_t junkCost()
{
    static const std::uint8_t kCost = [] {
        std::uint8_t most = 0;
        for (const auto& row : kLetterPairCosts)
            most = std::max(most, *std::max_element(row.begin(), row.end()));
        return most;
    }();
    return kCost;
}

/// How Russian a reading reads: the costs of its letter pairs, and of each junk character as
/// much as of the least likely pair.
struct Score {
    std::uint64_t cost = 0; // sixteenths of a nat
    std::uint64_t pairs = 0; // letter pairs and junk characters
    std::uint64_t letters = 0;
    std::uint64_t junk = 0;
    std::uint8_t state = kBoundary;

    void add(std::uint8_t next)
    {
        if (next == kJunk) {
            cost += junkCost();
            ++pairs;
            ++junk;
            state = kBoundary;
            return;
        }
        if (next == kBoundary && state == kBoundary)
            return;
        cost += kLetterPairCosts[state][next];
        ++pairs;
        letters += next != kBoundary;
        state = next;
    }
    /// Sixteenths of a nat a pair; 0 for no pair: nothing reads badly.
    double mean() const { return pairs == 0 ? 0.0 : static_cast<double>(cost) / static_cast<double>(pairs); }
};

struct Reading {
    Encoding encoding = Encoding::windows1251;
    Score score;
    std::size_t beyondAscii = 0; // well-formed characters beyond ASCII, a mark not counted
    bool marked = false;
    std::size_t badSequences = 0;
    std::optional<ConversionError> badSequence; // the first
};

/// How often each byte follows another in a text, bytes below 0x80 all counted as 0: every
/// single-byte code page here reads them alike, as ASCII, so one pass serves them all. Only 0 and
/// the upper half take a place, and the pairs that occur are listed, so that scoring a reading
/// costs as many steps as the text has distinct pairs.
constexpr std::size_t kPairPlaces = 129;

struct BytePairs {
    std::vector<std::uint64_t> counts = std::vector<std::uint64_t>(kPairPlaces * kPairPlaces);
    std::vector<std::size_t> occurring; // [place(previous) * kPairPlaces + place(next)]

    void add(std::size_t previous, std::size_t next)
    {
        const std::size_t pair = previous * kPairPlaces + next;
        if (counts[pair]++ == 0)
            occurring.push_back(pair);
    }
};

constexpr std::size_t placeOf(unsigned char byte)
{
    return byte < 0x80 ? 0 : byte - 0x7Fu;
}

constexpr unsigned char byteAt(std::size_t place)
{
    return place == 0 ? 0 : static_cast<unsigned char>(place + 0x7F);
}

BytePairs bytePairsOf(std::string_view text)
{
    BytePairs pairs;
    std::size_t previous = 0;
    for (const char byte : text) {
        const std::size_t next = placeOf(static_cast<unsigned char>(byte));
        pairs.add(previous, next);
        previous = next;
    }
    pairs.add(previous, 0);
    return pairs;
}

/// A single-byte reading, from the text's byte pairs; a byte without a Windows-1251 form (in
/// `bytes`; none for Windows-1251 itself, taken as it stands) counts as a bad sequence: such a
/// reading could not be loaded. Scored as Score::add would score the text byte by byte.
Reading readSingleByte(const BytePairs& pairs, Encoding encoding, const StateMap& states, const ByteMap* bytes = nullptr)
{
    Reading reading;
    reading.encoding = encoding;
    Score& score = reading.score;
    for (const std::size_t pair : pairs.occurring) {
        const std::uint64_t count = pairs.counts[pair];
        const unsigned char previous = byteAt(pair / kPairPlaces);
        const unsigned char next = byteAt(pair % kPairPlaces);
        // After junk a word starts afresh, as after a boundary.
        const std::uint8_t from = states[previous] == kJunk ? kBoundary : states[previous];
        const std::uint8_t to = states[next];
        if (next >= 0x80) {
            reading.beyondAscii += count;
            reading.badSequences += bytes && (*bytes)[next] < 0 ? count : 0;
        }
        if (to == kJunk) {
            score.cost += junkCost() * count;
            score.pairs += count;
            score.junk += count;
        } else if (from != kBoundary || to != kBoundary) {
            score.cost += kLetterPairCosts[from][to] * count;
            score.pairs += count;
            score.letters += to != kBoundary ? count : 0;
        }
    }
    return reading;
}

// Text that is UTF-8 but for a few bad sequences is UTF-8 with a flaw; with more of them, it is
// no UTF-8 (such as Windows-1251 with an entry pasted in as UTF-8).
constexpr std::size_t kFewBadSequences = 8; // at most one to this many characters,
constexpr std::size_t kFewestBadSequences = 2; // or this many in a short text

bool fewBadSequences(std::size_t bad, std::size_t characters)
{
    return bad <= kFewestBadSequences || bad * kFewBadSequences <= characters;
}

Reading readUtf8(std::string_view text)
{
    Reading reading;
    reading.encoding = Encoding::utf8;
    reading.marked = text.starts_with(kByteOrderMark);
    for (std::size_t at = reading.marked ? kByteOrderMark.size() : 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) { // nearly every byte of a list: its ASCII, or its lines
            reading.score.add(kBoundary);
            ++at;
            continue;
        }
        const CodePoint character = decodeUtf8(text, at);
        if (character.length == 0) {
            const std::size_t length = badUtf8Length(text, at);
            if (!reading.badSequence)
                reading.badSequence = notCharacters(lineOf(text, at), text.substr(at, length), "UTF-8");
            ++reading.badSequences;
            reading.score.add(kJunk);
            at += length;
            // Past hope of being UTF-8 with a few flaws: the rest need not be read.
            if (!fewBadSequences(reading.badSequences, reading.beyondAscii + (text.size() - at)))
                break;
            continue;
        }
        ++reading.beyondAscii;
        reading.score.add(stateOf(character.value));
        at += character.length;
    }
    reading.score.add(kBoundary);
    return reading;
}

Reading readUtf16(std::string_view text, bool bigEndian)
{
    Reading reading;
    reading.encoding = bigEndian ? Encoding::utf16be : Encoding::utf16le;
    reading.marked = text.starts_with(bigEndian ? kUtf16BeMark : kUtf16LeMark);
    for (std::size_t at = reading.marked ? 2 : 0; at < text.size();) {
        const CodePoint character = decodeUtf16(text, at, bigEndian);
        if (character.length == 0) {
            if (!reading.badSequence) {
                try {
                    throwNotUtf16(text, at, bigEndian);
                } catch (const ConversionError& error) {
                    reading.badSequence = error;
                }
            }
            reading.score.add(kJunk);
            at += 2;
            continue;
        }
        reading.beyondAscii += character.value >= 0x80;
        reading.score.add(stateOf(character.value));
        at += character.length;
    }
    reading.score.add(kBoundary);
    return reading;
}

/// UTF-16 text ends at its first NUL character.
std::string_view utf16Text(std::string_view bytes)
{
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        if (bytes[at] == '\0' && bytes[at + 1] == '\0')
            return bytes.substr(0, at);
    }
    return bytes;
}

// Measured over the names of bench/data/names-ru: whole lists and lists of one to three of their
// entries, in every letter case and code page, once with the table built from all the names and
// once from the men's names alone reading the women's, and the other way round. A Windows-1251
// list read in KOI8-R or CP866 was at worst 1.37 bits a pair cheaper (a single entry, the names
// held out; 0.13 bits with all of them), never so as UTF-8; every UTF-8 list read at least 1.26
// bits cheaper as UTF-8 (two single entries of 1,636 held out read as Windows-1251).
constexpr double kMargin = 16.0; // sixteenths of a nat, 1.44 bits a pair: what KOI8-R and CP866 must read better by
constexpr std::uint64_t kFewestPairs = 4; // nor are they told from fewer pairs

double bitsOf(double sixteenthsOfANat)
{
    return sixteenthsOfANat / 16.0 / std::log(2.0);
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
    case Encoding::utf16le:
        return "UTF-16LE";
    case Encoding::utf16be:
        return "UTF-16BE";
    case Encoding::koi8r:
        return "KOI8-R";
    case Encoding::cp866:
        return "CP866";
    case Encoding::utf16:
        return "UTF-16";
    }
    return {};
}

std::optional<Encoding> encodingNamed(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    static constexpr std::array<std::pair<std::string_view, Encoding>, 16> kNames{{
        {"windows-1251", Encoding::windows1251}, {"windows1251", Encoding::windows1251}, {"cp1251", Encoding::windows1251},
        {"utf-8", Encoding::utf8},               {"utf8", Encoding::utf8},               {"utf-16", Encoding::utf16},
        {"utf16", Encoding::utf16},              {"utf-16le", Encoding::utf16le},        {"utf16le", Encoding::utf16le},
        {"utf-16be", Encoding::utf16be},         {"utf16be", Encoding::utf16be},         {"koi8-r", Encoding::koi8r},
        {"koi8r", Encoding::koi8r},              {"cp866", Encoding::cp866},             {"ibm866", Encoding::cp866},
        {"866", Encoding::cp866},
    }};
    const auto* found = std::find_if(kNames.begin(), kNames.end(), [&](const auto& entry) { return entry.first == lower; });
    return found == kNames.end() ? std::nullopt : std::optional(found->second);
}

std::string toWindows1251(std::string_view text, Encoding from)
{
    switch (from) {
    case Encoding::utf8:
        return utf8ToWindows1251(text);
    case Encoding::utf16le:
    case Encoding::utf16:
        return utf16ToWindows1251(text, false);
    case Encoding::utf16be:
        return utf16ToWindows1251(text, true);
    case Encoding::koi8r:
        return singleByteToWindows1251(text, kKoi8r, koi8rBytes());
    case Encoding::cp866:
        return singleByteToWindows1251(text, kCp866, cp866Bytes());
    case Encoding::windows1251:
        break;
    }
    return std::string(text);
}

std::string windows1251ToUtf8(std::string_view bytes)
{
    static const std::array<std::string, 256> kCharacters = [] {
        std::array<std::string, 256> characters;
        for (std::size_t byte = 0; byte < 256; ++byte) {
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

bool isUtf16(Encoding encoding)
{
    return encoding == Encoding::utf16 || encoding == Encoding::utf16le || encoding == Encoding::utf16be;
}

std::optional<Encoding> utf16OrderByZeroBytes(std::string_view bytes)
{
    const std::string_view start = bytes.substr(0, std::min<std::size_t>(bytes.size(), 1 << 16));
    for (const bool bigEndian : {false, true}) {
        bool shaped = true;
        bool ascii = false;
        bool ended = false; // by a NUL character
        std::size_t units = 0;
        for (std::size_t at = 0; at + 1 < start.size() && shaped && !ended; at += 2) {
            const char32_t unit = utf16Unit(start, at, bigEndian);
            ended = unit == 0;
            ascii = ascii || (unit < 0x80 && !ended);
            shaped = unit < 0x80 || (unit >= 0x0400 && unit <= 0x045F);
            units += ended ? 0 : 1;
        }
        // Cyrillic alone, one entry without a line break, puts the control byte 0x04 at every
        // other place, which no single-byte text does either; whole characters only, as such
        // an entry has.
        const bool cyrillicAlone = units >= 2 && (ended || start.size() % 2 == 0);
        if (shaped && (ascii || cyrillicAlone))
            return bigEndian ? Encoding::utf16be : Encoding::utf16le;
    }
    return std::nullopt;
}

Encoding utf16ByteOrder(std::string_view bytes)
{
    if (bytes.starts_with(kUtf16BeMark))
        return Encoding::utf16be;
    if (bytes.starts_with(kUtf16LeMark))
        return Encoding::utf16le;
    return utf16OrderByZeroBytes(bytes).value_or(Encoding::utf16le);
}

Detection detectEncoding(std::string_view bytes)
{
    Detection detection;
    if (const std::optional<Encoding> order = utf16OrderByZeroBytes(bytes)) {
        // Its shape admits ASCII and Cyrillic alone: a cut last byte is the one flaw it can have.
        detection.encoding = *order;
        detection.basis = Detection::Basis::zeroBytes;
        detection.badSequence = readUtf16(utf16Text(bytes), *order == Encoding::utf16be).badSequence;
        return detection;
    }
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
        return detection;

    // A UTF-16 mark is taken unless what follows it is no text in that byte order (such as
    // Windows-1251 that begins with "яю"): where its letters are fewer than its junk. Its
    // Windows-1251 reading would end at the first zero byte, too short a text to weigh it against.
    if (bytes.starts_with(kUtf16LeMark) || bytes.starts_with(kUtf16BeMark)) {
        const Reading utf16 = readUtf16(utf16Text(bytes), bytes.starts_with(kUtf16BeMark));
        if (utf16.score.junk <= utf16.score.letters) {
            detection.encoding = utf16.encoding;
            detection.basis = Detection::Basis::byteOrderMark;
            detection.badSequence = utf16.badSequence;
            return detection;
        }
    }

    static const StateMap kWindows1251States = statesOf(kWindows1251);
    static const StateMap kKoi8rStates = statesOf(kKoi8r);
    static const StateMap kCp866States = statesOf(kCp866);
    const BytePairs pairs = bytePairsOf(text);
    const Reading windows1251 = readSingleByte(pairs, Encoding::windows1251, kWindows1251States);
    const std::array<Reading, 3> others{readSingleByte(pairs, Encoding::koi8r, kKoi8rStates, &koi8rBytes()),
                                        readSingleByte(pairs, Encoding::cp866, kCp866States, &cp866Bytes()), readUtf8(text)};

    // How much cheaper than Windows-1251 each reading is beyond what it must be to be taken.
    // UTF-8 needs only to read no worse: Windows-1251 is valid UTF-8 only by accident, and its
    // UTF-8 reading of anything else is full of bytes that are no characters.
    const auto advantage = [&](const Reading& reading) {
        return windows1251.score.mean() - reading.score.mean() - (reading.encoding == Encoding::utf8 ? 0.0 : kMargin);
    };
    // A single-byte code page with a character Windows-1251 has none for could not be loaded:
    // such text is not in it.
    const auto inQuestion = [](const Reading& reading) {
        if (reading.encoding != Encoding::utf8)
            return reading.beyondAscii > 0 && reading.badSequences == 0;
        return reading.beyondAscii > 0 && fewBadSequences(reading.badSequences, reading.beyondAscii);
    };
    const auto tooShort = [](const Reading& reading) {
        return reading.encoding != Encoding::utf8 && reading.score.pairs < kFewestPairs;
    };
    // The best reading that may be taken, and the one after it; and the best of all, too short or not.
    const Reading* best = nullptr;
    const Reading* second = nullptr;
    const Reading* likeliest = nullptr;
    for (const Reading& reading : others) {
        if (!inQuestion(reading))
            continue;
        if (!likeliest || advantage(reading) > advantage(*likeliest))
            likeliest = &reading;
        if (tooShort(reading))
            continue;
        if (!best || advantage(reading) > advantage(*best)) {
            second = best;
            best = &reading;
        } else if (!second || advantage(reading) > advantage(*second)) {
            second = &reading;
        }
    }
    detection.basis = Detection::Basis::letters;
    const auto taken = [&](const Reading& reading) {
        return advantage(reading) > 0 || (reading.encoding == Encoding::utf8 && advantage(reading) == 0);
    };
    if (!best || !taken(*best)) {
        if (likeliest) {
            detection.runnerUp = likeliest->encoding;
            detection.lead = bitsOf(-advantage(*likeliest));
            if (taken(*likeliest))
                detection.basis = Detection::Basis::tooShort;
        }
        return detection;
    }
    detection.encoding = best->encoding;
    detection.basis = best->marked ? Detection::Basis::byteOrderMark : Detection::Basis::letters;
    detection.badSequence = best->badSequence;
    detection.runnerUp = Encoding::windows1251;
    detection.lead = bitsOf(advantage(*best));
    if (second && taken(*second)) {
        detection.runnerUp = second->encoding;
        detection.lead = bitsOf(advantage(*best) - advantage(*second));
    }
    return detection;
}

std::string listToWindows1251(std::string bytes, Encoding encoding)
{
    if (isUtf16(encoding)) {
        if (encoding == Encoding::utf16)
            encoding = utf16ByteOrder(bytes);
        std::string_view text = utf16Text(bytes);
        const bool bigEndian = encoding == Encoding::utf16be;
        if (text.starts_with(bigEndian ? kUtf16BeMark : kUtf16LeMark))
            text.remove_prefix(2);
        return utf16ToWindows1251(text, bigEndian);
    }
    bytes.resize(std::min(bytes.find('\0'), bytes.size()));
    if (encoding == Encoding::windows1251)
        return bytes;
    std::string_view text = bytes;
    if (encoding == Encoding::utf8 && text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    return toWindows1251(text, encoding);
}

} // namespace morvane
