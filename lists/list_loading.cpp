#include "lists/list_loading.h"

#include "files/text_file.h"

#include <algorithm>
#include <new>

namespace morvane {

namespace {

// NUL in every other byte of a text's start is UTF-16 of Latin letters, digits and spaces.
bool looksLikeUtf16(std::string_view start)
{
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF"))
        return true;
    start = start.substr(0, std::min<std::size_t>(start.size(), 512) & ~std::size_t(1));
    if (start.size() < 4)
        return false;
    for (const std::size_t nul : {0, 1}) {
        bool alternates = true;
        for (std::size_t i = 0; i < start.size() && alternates; i += 2)
            alternates = start[i + nul] == '\0' && start[i + 1 - nul] != '\0';
        if (alternates)
            return true;
    }
    return false;
}

std::string readText(const std::filesystem::path& path, std::uintmax_t sizeLimit)
{
    OpenFile file = OpenFile::openForReading(path);
    const std::uintmax_t size = file.size();
    std::string text;
    text.reserve(static_cast<std::size_t>(std::min(size, sizeLimit)));
    constexpr std::size_t kChunk = 1 << 16;
    for (;;) {
        const std::size_t start = text.size();
        text.resize(start + kChunk);
        const std::size_t got = file.read(text.data() + start, kChunk);
        text.resize(start + got);
        if (start == 0) {
            if (looksLikeUtf16(text))
                throw fileError("Cannot read", path,
                                "It is UTF-16 text: save it as Windows-1251 (\"ANSI\"), or convert it with "
                                "iconv -f UTF-16 -t WINDOWS-1251");
            if (text.starts_with('\0'))
                throw fileError("Cannot read", path, "Its first byte is NUL: it holds no text");
        }
        // The text ends at its first NUL: what follows is never read.
        if (const std::size_t nul = text.find('\0', start); nul != std::string::npos) {
            text.resize(nul);
            break;
        }
        if (text.size() > sizeLimit)
            throw fileError("Cannot read", path,
                            "It is " + std::to_string(std::max<std::uintmax_t>(size, text.size()))
                                + " bytes long, more than the " + std::to_string(sizeLimit) + " a list may hold");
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
        return step();
    } catch (const std::bad_alloc&) {
        throw fileError("Cannot read", path, "Not enough memory");
    }
}

} // namespace

std::string readListFile(const std::filesystem::path& path, std::uintmax_t sizeLimit)
{
    return withMemoryNamed(path, [&] { return readText(path, sizeLimit); });
}

NameList loadListFile(const std::filesystem::path& path)
{
    return withMemoryNamed(path, [&] { return splitEntries(readText(path, kListSizeLimit)); });
}

std::array<ListEncoding, 3> loadInputLists(const std::filesystem::path& workFolder, InputLists& lists,
                                           std::optional<Encoding> forced)
{
    lists = {};
    std::array<ListEncoding, 3> encodings{};
    const std::array<NameList*, kListFileNames.size()> targets{&lists.fams, &lists.names, &lists.otchs};
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::filesystem::path path = workFolder / kListFileNames[i];
        withMemoryNamed(path, [&] {
            std::string text = readText(path, kListSizeLimit);
            const Encoding detected = detectEncoding(text);
            encodings[i] = {detected, forced.value_or(detected)};
            try {
                *targets[i] = splitEntries(listToWindows1251(std::move(text), encodings[i].read));
            } catch (const ConversionError& error) {
                throw FileError("Cannot read file \"" + pathText(path) + "\" as "
                                + std::string(encodingName(encodings[i].read)) + ": " + error.what());
            }
        });
    }
    return encodings;
}

} // namespace morvane
