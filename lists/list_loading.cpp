/*
 * Reads the three name-list files into memory and turns each into a NameList. readText does the
 * reading: it refuses a file by size, reads it in 64 KiB chunks, works out from the first chunk
 * whether the file is UTF-16, and cuts the text at its first NUL. withMemoryNamed wraps each
 * reading step so that running out of memory is reported against that file's path. loadInputLists
 * then picks an encoding for each file, records it, converts the text to Windows-1251, and splits
 * it into entries.
 */
#include "lists/list_loading.h"

#include "files/text_file.h"

#include <algorithm>
#include <new>

namespace morvane {

namespace {

std::string readText(const std::filesystem::path& path, std::uintmax_t sizeLimit, std::optional<Encoding> forced)
{
    OpenFile file = OpenFile::openForReading(path);
    const std::uintmax_t size = file.size();
    const auto tooLong = [&](std::uintmax_t length) {
        return fileError("Cannot read", path,
                         "It is " + std::to_string(length) + " bytes long, more than the " + std::to_string(sizeLimit)
                             + " a list may hold");
    };
    // Refused from its size, before a byte of it is read or held.
    if (size > sizeLimit)
        throw tooLong(size);
    std::string text;
    // Reserving the size taken from the file means a file that does not grow needs no reallocation
    // while its chunks are appended.
    text.reserve(static_cast<std::size_t>(size));
    constexpr std::size_t kChunk = 1 << 16;
    // A forced encoding settles whether the file is UTF-16 up front, so the detection below never
    // runs for it.
    bool utf16 = forced && isUtf16(*forced);
    for (;;) {
        const std::size_t start = text.size();
        text.resize(start + kChunk);
        const std::size_t got = file.read(text.data() + start, kChunk);
        text.resize(start + got);
        // Detection looks only at the first chunk, and only when no encoding is forced: a
        // byte-order mark, in either order, or the zero-byte pattern marks the file as UTF-16.
        if (start == 0 && !forced) {
            utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || utf16OrderByZeroBytes(text);
            if (!utf16 && text.starts_with('\0'))
                throw fileError("Cannot read", path, "Its first byte is NUL: it holds no text");
        }
        // The text ends at its first NUL (in UTF-16, its first NUL character): what follows is never read.
        if (utf16) {
            // Rounding down to an even offset keeps the scan on character boundaries. For example,
            // a chunk that left the text at 65537 bytes is scanned again from 65536, so a pair
            // split across two reads is still checked.
            std::size_t at = start & ~std::size_t(1);
            while (at + 1 < text.size() && (text[at] != '\0' || text[at + 1] != '\0'))
                at += 2;
            // A lone trailing byte is not tested here; it is paired with the next chunk on the
            // following pass.
            if (at + 1 < text.size()) {
                text.resize(at);
                break;
            }
        } else if (const std::size_t nul = text.find('\0', start); nul != std::string::npos) {
            text.resize(nul);
            break;
        }
        // A file that grows while it is read.
        if (text.size() > sizeLimit)
            throw tooLong(text.size());
        // The loop ends only on a zero-byte read, which comes after the NUL and size checks have
        // seen every chunk.
        if (got == 0)
            break;
    }
    return text;
}

// An allocation that fails while a list is read or split is named with the file.
template <typename Step>
auto withMemoryNamed(const std::filesystem::path& path, Step step)
{
    try {
        // Only std::bad_alloc becomes a FileError; every other exception passes through unchanged.
        return step();
    } catch (const std::bad_alloc&) {
        throw fileError("Cannot read", path, "Not enough memory");
    }
}

} // namespace

std::string readListFile(const std::filesystem::path& path, std::uintmax_t sizeLimit, std::optional<Encoding> forced)
{
    return withMemoryNamed(path, [&] { return readText(path, sizeLimit, forced); });
}

NameList loadListFile(const std::filesystem::path& path)
{
    // Forcing Windows-1251 skips the byte-order detection and the first-byte NUL refusal in
    // readText.
    return withMemoryNamed(path, [&] { return splitEntries(readText(path, kListSizeLimit, Encoding::windows1251)); });
}

std::array<ListEncoding, 3> loadInputLists(const std::filesystem::path& workFolder, InputLists& lists,
                                           const ForcedEncodings& forced)
{
    // The lists are reset first, so nothing from an earlier load stays mixed with the new entries.
    lists = {};
    std::array<ListEncoding, 3> encodings{};
    const std::array<NameList*, kListFileNames.size()> targets{&lists.fams, &lists.names, &lists.otchs};
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::filesystem::path path = workFolder / kListFileNames[i];
        withMemoryNamed(path, [&] {
            std::string text = readText(path, kListSizeLimit, forced[i]);
            Detection detected = detectEncoding(text);
            // A forced encoding wins over the detected one. UTF-16 is then narrowed to a concrete
            // byte order, taken from the text.
            Encoding read = forced[i].value_or(detected.encoding);
            if (read == Encoding::utf16)
                read = utf16ByteOrder(text);
            const std::string readAs = "Cannot read file \"" + pathText(path) + "\" as " + std::string(encodingName(read)) + ": ";
            // A bad byte sequence is an error only when the encoding was guessed; a forced
            // encoding is converted as told.
            if (!forced[i] && detected.badSequence)
                throw FileError(readAs + detected.badSequence->what() + " (the rest of the file is "
                                + std::string(encodingName(read)) + ")");
            // The encoding is recorded before conversion, so it is kept even when conversion then
            // fails.
            encodings[i] = {std::move(detected), read, forced[i].has_value()};
            try {
                *targets[i] = splitEntries(listToWindows1251(std::move(text), read));
            } catch (const ConversionError& error) {
                throw FileError(readAs + error.what());
            }
        });
    }
    return encodings;
}

} // namespace morvane
