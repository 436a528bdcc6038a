#include "lists/list_audit.h"

#include "lists/list_encoding.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace morvane {

namespace {

bool isCyrillicLetter(unsigned char byte)
{
    // In Windows-1251, 0xC0 to 0xFF hold А to я, and 0xA8 and 0xB8 hold Ё and ё.
    return byte >= 0xC0 || byte == 0xA8 || byte == 0xB8;
}

bool isLatinLetter(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

/// The Cyrillic letter a Latin one is mistaken for, as UTF-8; empty when it looks like none.
std::string_view lookAlikeOf(char latin)
{
    static constexpr std::string_view kLatin = "aeopcyxAEOPCYXBHKMT";
    static constexpr std::array<std::string_view, 19> kCyrillic{"а", "е", "о", "р", "с", "у", "х", "А", "Е", "О",
                                                                "Р", "С", "У", "Х", "В", "Н", "К", "М", "Т"};
    // The two tables match by position: "p" is at index 3 of kLatin, so it gives index 3 of
    // kCyrillic, "р".
    const std::size_t at = kLatin.find(latin);
    return at == std::string_view::npos ? std::string_view() : kCyrillic[at];
}


// Windows-1251 text decoded as UTF-8 gives pairs such as "Р°" (D0 B0) and "С‹" (D1 8B): a lead
// byte of the Russian letters' UTF-8 forms followed by a continuation byte.
bool looksLikeUtf8(std::string_view entry)
{
    for (std::size_t i = 0; i + 1 < entry.size(); ++i) {
        const auto lead = static_cast<unsigned char>(entry[i]);
        const auto next = static_cast<unsigned char>(entry[i + 1]);
        // In UTF-8, only 0x80 to 0xBF can follow a D0 or D1 lead, so such a pair is only a hint.
        // The whole entry must also be valid UTF-8; an entry with such a pair and a bad sequence
        // elsewhere is not flagged.
        if ((lead == 0xD0 || lead == 0xD1) && next >= 0x80 && next <= 0xBF)
            return isValidUtf8(entry);
    }
    return false;
}

} // namespace

std::string encodingOption(Encoding encoding)
{
    std::string name(encodingName(encoding));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return name;
}

std::vector<Finding> auditList(const NameList& entries, const ListEncoding& encoding, std::string_view file)
{
    std::vector<Finding> findings;
    const Detection& detected = encoding.detected;
    if (encoding.read == Encoding::windows1251 && detected.encoding != Encoding::windows1251)
        findings.push_back({FindingKind::encodingOverridden, 0, {},
                            "looks like " + std::string(encodingName(detected.encoding))
                                + " but was read as Windows-1251, as --encoding asked"});
    // Advice that works when followed: the other reading, for this file alone.
    if (!encoding.forced && detected.close())
        findings.push_back({FindingKind::closeCall, 0, {},
                            "a close call: read as " + std::string(encodingName(detected.encoding)) + ", though it may be "
                                + std::string(encodingName(*detected.runnerUp)) + "; if the names look wrong, use "
                                + "--encoding " + std::string(file) + "="
                                + encodingOption(*detected.runnerUp)});
    // The keys are views into entries. Reserving one slot per entry keeps the map from rehashing
    // while it fills.
    std::unordered_map<std::string_view, std::size_t> firstLines;
    firstLines.reserve(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const std::string_view entry = entries[index];
        const std::size_t line = index + 1;
        const auto add = [&](FindingKind kind, std::string reason) {
            findings.push_back({kind, line, std::string(entry), std::move(reason)});
        };

        // An empty entry has no front or back byte to test, so it skips the rest, the duplicate
        // check included. A second empty line is therefore reported as empty, never as a
        // duplicate.
        if (entry.empty()) {
            add(FindingKind::emptyEntry, "empty entry");
            continue;
        }
        if (index == 0 && entry.starts_with("\xEF\xBB\xBF"))
            add(FindingKind::byteOrderMark,
                "the bytes of a UTF-8 byte-order mark (EF BB BF) start a file read as Windows-1251: they are part of this entry");
        // Misread UTF-8 is full of small ё and stray bytes: its one finding says all.
        const bool misreadUtf8 = looksLikeUtf8(entry);
        if (misreadUtf8)
            add(FindingKind::utf8AsWindows1251,
                detected.encoding == Encoding::utf8
                    ? "looks like UTF-8 read as Windows-1251: use --encoding " + std::string(file) + "=utf-8"
                    : std::string("looks like UTF-8 read as Windows-1251, in a file that is no UTF-8 as a whole: write it "
                                  "again in the file's own encoding"));

        const bool hasCyrillic = std::any_of(entry.begin(), entry.end(),
                                             [](char byte) { return isCyrillicLetter(static_cast<unsigned char>(byte)); });
        std::string latinSeen;
        for (const char byte : misreadUtf8 ? std::string_view() : std::string_view(entry)) {
            const auto value = static_cast<unsigned char>(byte);
            // latinSeen holds the Latin letters already reported in this entry, so "ppp" among
            // Cyrillic letters gives one finding. In an entry without Cyrillic letters, Latin
            // letters give no finding at all.
            if (hasCyrillic && isLatinLetter(value) && latinSeen.find(byte) == std::string::npos) {
                latinSeen += byte;
                const std::string_view lookAlike = lookAlikeOf(byte);
                add(FindingKind::latinLetter, "Latin \"" + std::string(1, byte) + "\" among Cyrillic letters"
                                                  + (lookAlike.empty() ? "" : " (it looks like Cyrillic \"" + std::string(lookAlike) + "\")")
                                                  + " scores 0");
            } else if (value == 0xB8) {
                add(FindingKind::smallYo, "small \"ё\" scores 0 under every method while \"Ё\" scores: write \"Ё\" or \"е\"");
            } else if (value == 0x98) {
                add(FindingKind::undefinedByte, "the byte 0x98 has no character in Windows-1251");
            } else if (value < 0x20 || value == 0x7F) {
                add(FindingKind::controlCharacter, "control character " + hexByte(value));
            }
        }
        if (entry.front() == ' ')
            add(FindingKind::spaces, "leading spaces");
        if (entry.back() == ' ')
            add(FindingKind::spaces, "trailing spaces");

        const auto [first, isNew] = firstLines.emplace(entry, line);
        if (!isNew)
            add(FindingKind::duplicate, "duplicate of line " + std::to_string(first->second));
    }
    return findings;
}

} // namespace morvane
