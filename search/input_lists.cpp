/*
 * Reads the three name list files as raw bytes, settles each file's encoding, converts the text to
 * Windows-1251 and splits it into line entries.
 */
#include "search/input_lists.h"

#include "report/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace morvane {

NameList splitEntries(std::string_view text)
{
    // Without a NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    NameList entries;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        entries.emplace_back(text.substr(start, end - start));
        start = end;
        // Skipping one CR and then one LF makes CR LF a single break, while LF CR ends two entries
        // with an empty one between; "a\r\nb\n" gives "a" and "b".
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return entries;
}

std::string readListFile(const std::filesystem::path& path)
{
    // fclose runs on every exit, including the throws below.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openFile(path, "rb"), &std::fclose);
    if (!file)
        throw fileError("Cannot open", path, errno);

    std::string text;
    char chunk[1 << 16];
    std::size_t read = 0;
    // fread returns 0 both at end of file and on error; ferror after the loop tells them apart.
    while ((read = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        text.append(chunk, read);
    // A directory opens on some systems and fails only when read: it is still a file that cannot be opened.
    if (std::ferror(file.get()))
        throw fileError("Cannot open", path, errno);
    return text;
}

NameList loadListFile(const std::filesystem::path& path)
{
    return splitEntries(readListFile(path));
}

std::array<ListEncoding, 3> loadInputLists(const std::filesystem::path& programDir, InputLists& lists,
                                           std::optional<Encoding> forced)
{
    // The lists are reset first, so a failure leaves the files before it loaded and the rest
    // empty.
    lists = {};
    std::array<ListEncoding, 3> encodings{};
    const std::array<NameList*, kListFileNames.size()> targets{&lists.fams, &lists.names, &lists.otchs};
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::filesystem::path path = programDir / kListFileNames[i];
        std::string text = readListFile(path);
        // What follows a NUL is no part of the list, and must not decide its encoding.
        text.resize(std::min(text.find('\0'), text.size()));
        const Encoding detected = detectEncoding(text);
        // read is the forced encoding when one is given, else the detected one.
        encodings[i] = {detected, forced.value_or(detected)};
        try {
            *targets[i] = splitEntries(listToWindows1251(std::move(text), encodings[i].read));
        } catch (const ConversionError& error) {
            throw FileError("Cannot read file \"" + path.string() + "\" as " + std::string(encodingName(encodings[i].read))
                            + ": " + error.what());
        }
    }
    return encodings;
}

} // namespace morvane
