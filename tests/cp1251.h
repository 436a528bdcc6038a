#pragma once

// Test helper: UTF-8 source text as the Windows-1251 bytes the program works with,
// converted by the system's iconv, independently of the program's own literal conversion.

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

inline std::string toCp1251(std::string_view utf8)
{
    iconv_t converter = iconv_open("WINDOWS-1251", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv cannot convert to WINDOWS-1251");
    std::string out(utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1))
        throw std::runtime_error("text has no Windows-1251 form: " + std::string(utf8));
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace morvane
