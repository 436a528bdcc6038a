#pragma once

// Test helpers: text in other encodings, converted by the system (iconv, or the code pages of
// Windows), independently of the program's own conversions. toCp1251 gives UTF-8 source text
// as the Windows-1251 bytes the program works with.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

#ifdef _WIN32
/// The Windows code page of an iconv name the tests use.
inline unsigned codePageNamed(std::string_view name)
{
    if (name == "WINDOWS-1251")
        return 1251;
    if (name == "KOI8-R")
        return 20866;
    if (name == "CP866")
        return 866;
    if (name == "UTF-8")
        return CP_UTF8;
    throw std::runtime_error("no code page for " + std::string(name));
}

/// Whether `name` is UTF-16 in one byte order, which Windows keeps as wide strings, not as a code page.
inline bool isWideName(std::string_view name, bool& bigEndian)
{
    bigEndian = name == "UTF-16BE";
    return name == "UTF-16LE" || bigEndian;
}

/// The C1 controls, which Windows' code pages use for the bytes they leave undefined.
inline constexpr const wchar_t* kC1Controls = L"\u0080\u0081\u0082\u0083\u0084\u0085\u0086\u0087\u0088\u0089\u008A\u008B"
                                              L"\u008C\u008D\u008E\u008F\u0090\u0091\u0092\u0093\u0094\u0095\u0096\u0097"
                                              L"\u0098\u0099\u009A\u009B\u009C\u009D\u009E\u009F";

/// `text` converted by the system; nothing when some character of it has no form in `to` or is not `from`.
inline std::optional<std::string> tryConvertText(const char* to, const char* from, std::string_view text)
{
    if (text.empty())
        return std::string();
    bool bigEndian = false;
    std::wstring wide;
    if (isWideName(from, bigEndian)) {
        if (text.size() % 2 != 0)
            return std::nullopt;
        for (std::size_t at = 0; at < text.size(); at += 2) {
            const auto first = static_cast<unsigned char>(text[at]);
            const auto second = static_cast<unsigned char>(text[at + 1]);
            wide += static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
        }
        // Checked as UTF-8 on the way: an unpaired surrogate fails there.
        const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        if (size == 0)
            return std::nullopt;
    } else {
        const unsigned fromPage = codePageNamed(from);
        const int wideSize = MultiByteToWideChar(fromPage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
        if (wideSize == 0)
            return std::nullopt;
        wide.assign(static_cast<std::size_t>(wideSize), L'\0');
        MultiByteToWideChar(fromPage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), wideSize);
        // Windows gives a byte its code page leaves undefined as the C1 control of the same number.
        if (fromPage != CP_UTF8 && wide.find_first_of(kC1Controls) != std::wstring::npos)
            return std::nullopt;
    }
    if (isWideName(to, bigEndian)) {
        std::string out;
        for (const wchar_t unit : wide) {
            const auto value = static_cast<unsigned>(unit);
            out += static_cast<char>(bigEndian ? value >> 8 : value & 0xFF);
            out += static_cast<char>(bigEndian ? value & 0xFF : value >> 8);
        }
        return out;
    }
    const unsigned toPage = codePageNamed(to);
    const int wideSize = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const bool utf8 = toPage == CP_UTF8;
    // And back: a C1 control would become the undefined byte of its number.
    if (!utf8 && wide.find_first_of(kC1Controls) != std::wstring::npos)
        return std::nullopt;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int size = WideCharToMultiByte(toPage, flags, wide.data(), wideSize, nullptr, 0, nullptr, utf8 ? nullptr : &usedDefault);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(toPage, flags, wide.data(), wideSize, out.data(), size, nullptr, utf8 ? nullptr : &usedDefault);
    if (size == 0 || usedDefault)
        return std::nullopt;
    return out;
}
#else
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

#endif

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
