#pragma once

// Test helpers: text in other encodings, converted by the system's iconv, independently of the
// program's own conversions. toCp1251 gives UTF-8 source text as the Windows-1251 bytes the
// program works with.

#include <iconv.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

/// `text` converted; nothing when some character of it has no form in `to` or is not `from`.
inline std::optional<std::string> tryConvertText(const char* to, const char* from, std::string_view text)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert to ") + to);
    std::string out(4 * text.size() + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

inline std::string convertText(const char* to, const char* from, std::string_view text)
{
    std::optional<std::string> converted = tryConvertText(to, from, text);
    if (!converted)
        throw std::runtime_error(std::string("text has no ") + to + " form: " + std::string(text));
    return *converted;
}

inline std::string toCp1251(std::string_view utf8)
{
    return convertText("WINDOWS-1251", "UTF-8", utf8);
}

} // namespace morvane
