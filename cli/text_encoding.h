#pragma once

// The encodings morvane-cli reads lists in. Everything after the reading works on Windows-1251
// bytes, as the window does; the conversions are the system's iconv.

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

enum class Encoding { windows1251, utf8, koi8r, automatic };

/// `windows-1251`, `utf-8`, `koi8-r` or `auto`.
std::optional<Encoding> encodingNamed(std::string_view name);

/// A list that cannot be turned into Windows-1251; the message names the file, line and character.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A list file's bytes as Windows-1251. A UTF-8 byte-order mark is dropped for `utf8` and
/// `automatic`; `automatic` takes a file that is valid UTF-8 with a character beyond ASCII as
/// UTF-8, any other as Windows-1251, and says on `notes` which it took for a file beyond ASCII.
std::string toWindows1251(std::string bytes, Encoding encoding, const std::filesystem::path& file, std::ostream& notes);

/// Windows-1251 bytes as UTF-8 for the terminal; a byte without a character becomes U+FFFD.
std::string windows1251ToUtf8(std::string_view bytes);

/// Whether `bytes` are valid UTF-8.
bool isValidUtf8(std::string_view bytes);

} // namespace morvane
