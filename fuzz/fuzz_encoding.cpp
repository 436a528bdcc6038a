// Any bytes: detection gives one answer, every reading either converts or names what it cannot
// convert, Windows-1251 takes the bytes as they stand, and Windows-1251 text saved as UTF-8 reads
// back as it was, with no bad sequence found in it.

#include "fuzz/fuzz_check.h"
#include "lists/list_encoding.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using morvane::Encoding;

// Converts or raises ConversionError; any other exception ends the fuzzer as a crash.
void readAs(std::string_view bytes, Encoding encoding)
{
    try {
        const std::string text = morvane::listToWindows1251(std::string(bytes), encoding);
        FUZZ_CHECK(text.find('\0') == std::string::npos);
    } catch (const morvane::ConversionError& error) {
        FUZZ_CHECK(error.line() >= 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text = bytes.substr(0, bytes.find('\0'));

    const morvane::Detection detection = morvane::detectEncoding(bytes);
    FUZZ_CHECK(morvane::detectEncoding(bytes).encoding == detection.encoding);
    FUZZ_CHECK(detection.encoding != Encoding::utf16);

    FUZZ_CHECK(morvane::listToWindows1251(std::string(bytes), Encoding::windows1251) == text);
    for (const Encoding encoding : {Encoding::utf8, Encoding::utf16le, Encoding::utf16be, Encoding::koi8r,
                                    Encoding::cp866, Encoding::utf16})
        readAs(bytes, encoding);

    // 0x98 is the one Windows-1251 byte without a character: it comes back as U+FFFD.
    if (text.find('\x98') == std::string_view::npos) {
        const std::string utf8 = morvane::windows1251ToUtf8(text);
        FUZZ_CHECK(morvane::isValidUtf8(utf8));
        FUZZ_CHECK(morvane::listToWindows1251(utf8, Encoding::utf8) == text);
        FUZZ_CHECK(!morvane::detectEncoding(utf8).badSequence);
    }
    return 0;
}
