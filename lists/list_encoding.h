#pragma once

// The encodings lists are saved in, and their conversion to the Windows-1251 bytes everything
// after the loading works on. The tables are the program's own: the product needs no iconv.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

// utf16 is a choice, not a reading: UTF-16 in the byte order its mark or zero bytes show,
// little-endian (as Windows writes it) without either.
enum class Encoding { windows1251, utf8, utf16le, utf16be, koi8r, cp866, utf16 };

/// "Windows-1251", "UTF-8", "UTF-16LE", "UTF-16BE", "KOI8-R", "CP866" or "UTF-16".
std::string_view encodingName(Encoding encoding);

/// The encoding a name stands for in any letter case: windows-1251 (or cp1251, windows1251),
/// utf-8 (utf8), utf-16 (utf16), utf-16le (utf16le), utf-16be (utf16be), koi8-r (koi8r),
/// cp866 (ibm866, 866).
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
/// character Windows-1251 has no form for, or the first bytes that are not UTF-8 or UTF-16.
/// Windows-1251 text comes back as it stands; UTF-16 is read in its own byte order (utf16:
/// little-endian), a byte-order mark included.
std::string toWindows1251(std::string_view text, Encoding from);

/// Windows-1251 bytes as UTF-8, for a terminal; 0x98, the one byte without a character, becomes U+FFFD.
std::string windows1251ToUtf8(std::string_view bytes);

/// Whether `bytes` are well-formed UTF-8: no overlong forms, surrogates, code points beyond
/// U+10FFFF or cut sequences.
bool isValidUtf8(std::string_view bytes);

/// Whether UTF-16 text ends where a list's text does: at its first NUL character, not its first NUL byte.
bool isUtf16(Encoding encoding);

/// The byte order of UTF-16 text without a byte-order mark, where its zero bytes leave no doubt:
/// up to its first NUL character (or the first 64 KiB), every character is ASCII or one of
/// U+0400-U+045F, so that every other byte is 0x00 or 0x04, and some are 0x00, or all are 0x04
/// over two characters or more. No single-byte text has that shape: its text would end at the
/// first of those zeros, and no text is control characters 0x04 every other byte.
std::optional<Encoding> utf16OrderByZeroBytes(std::string_view bytes);

/// The byte order UTF-16 text is read in: its mark's, else its zero bytes', else little-endian.
Encoding utf16ByteOrder(std::string_view bytes);

/// How the encoding of a list was told.
struct Detection {
    enum class Basis {
        ascii,         // no byte beyond ASCII: every encoding reads it alike
        byteOrderMark, // a UTF-16 mark before text in that byte order, or UTF-8 with its mark
        zeroBytes,     // UTF-16 without a mark, by its zero bytes
        letters,       // by how its letters read as Russian
        tooShort,      // too few letters to tell a single-byte code page by
    };
    Encoding encoding = Encoding::windows1251;
    Basis basis = Basis::ascii;
    /// The likeliest reading besides `encoding`, when there was one to weigh.
    std::optional<Encoding> runnerUp;
    /// How much better `encoding` reads than `runnerUp`, margin included, in bits a letter
    /// pair: below kCloseCall the choice was close.
    double lead = 0;
    /// The first bytes that are not `encoding` (UTF-8 or UTF-16) in a text that otherwise reads
    /// as it: such a list is an error, not a guess.
    std::optional<ConversionError> badSequence;

    bool close() const { return runnerUp && lead < kCloseCall; }
    static constexpr double kCloseCall = 0.5;
};

/// The encoding a list file's bytes (up to the end of its text) were saved in. UTF-16 is told by
/// its byte-order mark (unless what follows reads as no text in that order) or by its zero bytes.
/// Else each reading is scored by how Russian its letters read, folded to one case, and
/// Windows-1251 is taken unless another reads clearly better: UTF-8, when it holds a character
/// beyond ASCII (its mark is none), needs only to read no worse; KOI8-R and CP866 need a margin
/// and a few letters to judge by.
Detection detectEncoding(std::string_view bytes);

/// A list file's text as Windows-1251, read in `encoding`: up to its first NUL (its first NUL
/// character in UTF-16), its byte-order mark dropped when it is read as UTF-8 or UTF-16.
std::string listToWindows1251(std::string bytes, Encoding encoding);

} // namespace morvane
