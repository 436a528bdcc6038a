/*
 * Turns the bytes of a list file into Windows-1251 through the system's iconv, and turns
 * Windows-1251 back into UTF-8 for the terminal. toWindows1251 settles an automatic encoding
 * first: all-ASCII bytes are kept, valid UTF-8 is taken as UTF-8, and anything else as
 * Windows-1251. It then strips a UTF-8 byte-order mark and converts with convert. When a
 * conversion stops early, lineOf and utf8CharacterAt or koi8rCharacterAt turn the failing offset
 * into a readable line number and character for the EncodingError.
 */
#include "cli/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace morvane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Conversion {
    std::string text;
    std::optional<std::size_t> failedAt; // the input offset iconv could not go past
};

/// Converts with iconv between two of its encodings; stops at the first byte it cannot convert.
Conversion convert(const char* to, const char* from, std::string_view input)
{
    // The converter is closed by iconv_close whenever the function leaves.
    const std::unique_ptr<void, int (*)(iconv_t)> converter(iconv_open(to, from), &iconv_close);
    if (converter.get() == reinterpret_cast<iconv_t>(-1))
        throw EncodingError(std::string("this system cannot convert ") + from + " to " + to);

    Conversion result;
    // Leaves room for four output bytes per input byte plus four; UTF-32 needs exactly four per
    // character. For example, a 3-byte input gets a 16-byte buffer.
    result.text.resize(4 * input.size() + 4);
    // iconv's interface takes a non-const pointer, but it only advances the pointer and reads
    // through it.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = result.text.data();
    std::size_t outLeft = result.text.size();
    // On failure inLeft counts the bytes not consumed, so failedAt is the offset of the first byte
    // iconv stopped at. For example, 5 input bytes with 2 left gives failedAt 3.
    if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        result.failedAt = input.size() - inLeft;
    // Trims the buffer to the bytes actually written.
    result.text.resize(result.text.size() - outLeft);
    return result;
}

/// The line of a byte offset, counting CR LF, a lone CR and a lone LF as one line break each.
std::size_t lineOf(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

/// The character at `offset` of UTF-8 text, as "«ǯ» (U+01EF)", or the byte when it starts none.
std::string utf8CharacterAt(std::string_view text, std::size_t offset)
{
    // Widens the slice one byte at a time until it converts to exactly one UTF-32 code point,
    // which takes four bytes.
    for (std::size_t length = 1; length <= 4 && offset + length <= text.size(); ++length) {
        const std::string_view character = text.substr(offset, length);
        const Conversion codePoint = convert("UTF-32BE", "UTF-8", character);
        if (!codePoint.failedAt && codePoint.text.size() == 4) {
            const auto byte = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(codePoint.text[i])); };
            char number[16];
            // In big-endian UTF-32 the code point is bytes 1 to 3; byte 0 is left out.
            std::snprintf(number, sizeof number, "U+%04X", byte(1) << 16 | byte(2) << 8 | byte(3));
            return "\"" + std::string(character) + "\" (" + number + ")";
        }
    }
    char number[8];
    std::snprintf(number, sizeof number, "0x%02X", static_cast<unsigned char>(text[offset]));
    return std::string("the byte ") + number + ", which is no UTF-8";
}

std::string koi8rCharacterAt(std::string_view text, std::size_t offset)
{
    // A KOI8-R character is a single byte, so it is converted to UTF-8 and then described the same
    // way as UTF-8 text.
    const Conversion utf8 = convert("UTF-8", "KOI8-R", text.substr(offset, 1));
    return utf8CharacterAt(utf8.text, 0);
}

std::string convertToWindows1251(std::string_view bytes, Encoding encoding, const std::filesystem::path& file)
{
    const bool utf8 = encoding == Encoding::utf8;
    const Conversion result = convert("WINDOWS-1251", utf8 ? "UTF-8" : "KOI8-R", bytes);
    if (!result.failedAt)
        return result.text;
    const std::size_t at = *result.failedAt;
    throw EncodingError("Cannot read file \"" + file.string() + "\" as " + (utf8 ? "UTF-8" : "KOI8-R") + ": line "
                        + std::to_string(lineOf(bytes, at)) + " holds "
                        + (utf8 ? utf8CharacterAt(bytes, at) : koi8rCharacterAt(bytes, at))
                        + ", which has no Windows-1251 form");
}

} // namespace

std::optional<Encoding> encodingNamed(std::string_view name)
{
    if (name == "windows-1251")
        return Encoding::windows1251;
    if (name == "utf-8")
        return Encoding::utf8;
    if (name == "koi8-r")
        return Encoding::koi8r;
    if (name == "auto")
        return Encoding::automatic;
    return std::nullopt;
}

bool isValidUtf8(std::string_view bytes)
{
    return !convert("UTF-8", "UTF-8", bytes).failedAt;
}

std::string toWindows1251(std::string bytes, Encoding encoding, const std::filesystem::path& file, std::ostream& notes)
{
    if (encoding == Encoding::automatic) {
        // ASCII bytes are the same in all three encodings, so they are returned unchanged and no
        // note is written.
        const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
        if (ascii)
            return bytes;
        encoding = isValidUtf8(bytes) ? Encoding::utf8 : Encoding::windows1251;
        notes << "morvane-cli: " << file.filename().string() << " read as "
              << (encoding == Encoding::utf8 ? "UTF-8" : "Windows-1251") << "\n";
    }
    if (encoding == Encoding::windows1251)
        return bytes;
    if (encoding == Encoding::utf8 && std::string_view(bytes).starts_with(kByteOrderMark))
        bytes.erase(0, kByteOrderMark.size());
    return convertToWindows1251(bytes, encoding, file);
}

std::string windows1251ToUtf8(std::string_view bytes)
{
    // Built once, on the first call, by converting each of the 256 bytes on its own. A byte that
    // fails or yields nothing maps to the UTF-8 bytes of U+FFFD.
    static const std::array<std::string, 256> kCharacters = [] {
        std::array<std::string, 256> characters;
        for (int byte = 0; byte < 256; ++byte) {
            const char input = static_cast<char>(byte);
            const Conversion utf8 = convert("UTF-8", "WINDOWS-1251", std::string_view(&input, 1));
            characters[byte] = utf8.failedAt || utf8.text.empty() ? "\xEF\xBF\xBD" : utf8.text;
        }
        return characters;
    }();
    std::string text;
    for (const char byte : bytes)
        text += kCharacters[static_cast<unsigned char>(byte)];
    return text;
}

} // namespace morvane
