#pragma once

// The encodings lists are saved in, and their conversion to the Windows-1251 bytes everything
// after the loading works on. The tables are the program's own: the product needs no iconv.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

enum class Encoding { windows1251, utf8, koi8r };

/// "Windows-1251", "UTF-8" or "KOI8-R".
std::string_view encodingName(Encoding encoding);

/// The encoding a name stands for in any letter case: windows-1251 (or cp1251, windows1251),
/// utf-8 (utf8), koi8-r (koi8r).
std::optional<Encoding> encodingNamed(std::string_view name);

/// A byte as messages name it, "0x98".
std::string hexByte(unsigned char byte);

/// Text that cannot be turned into Windows-1251. Its message names the line (from 1; CR LF, a lone
/// CR and a lone LF each end one) and the character: "line 3 holds "ǯ" (U+01EF), which has no
/// Windows-1251 form".
class ConversionError : public std::runtime_error {
public:
    ConversionError(std::size_t line, std::string character, std::string_view problem);

    std::size_t line() const { return m_line; }
    /// The character as UTF-8 in quotes with its code point, or the byte that starts none.
    const std::string& character() const { return m_character; }
    /// What is wrong with it: "which has no Windows-1251 form".
    const std::string& problem() const { return m_problem; }

private:
    std::size_t m_line;
    std::string m_character;
    std::string m_problem;
};

/// `text` in the encoding `from` as Windows-1251 bytes; raises ConversionError at the first
/// character Windows-1251 has no form for, or the first byte that is not UTF-8. Windows-1251
/// text comes back as it stands.
std::string toWindows1251(std::string_view text, Encoding from);

/// Windows-1251 bytes as UTF-8, for a terminal; 0x98, the one byte without a character, becomes U+FFFD.
std::string windows1251ToUtf8(std::string_view bytes);

/// Whether `bytes` are well-formed UTF-8: no overlong forms, surrogates, code points beyond
/// U+10FFFF or cut sequences.
bool isValidUtf8(std::string_view bytes);

/// The encoding a list file's bytes were saved in:
/// - UTF-8 when they are valid UTF-8 as a whole, a byte-order mark included, with a byte beyond ASCII;
/// - KOI8-R when, of the entries that begin with two Cyrillic letters, at least half have the
///   shape of a KOI8-R name, a capital (0xE0-0xFF) then small letters (0xC0-0xDF), and they are
///   nine in ten of those with a capital then small letters in either code page: Windows-1251
///   orders the cases the other way round, so its names never have that shape;
/// - else Windows-1251.
Encoding detectEncoding(std::string_view bytes);

/// A list file's text as Windows-1251, read in `encoding`; a UTF-8 byte-order mark is dropped
/// when the text is read as UTF-8.
std::string listToWindows1251(std::string bytes, Encoding encoding);

} // namespace morvane
