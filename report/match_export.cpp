/*
 * Turns each match into one UTF-8 line, either tab-separated or JSON, and writes it to the export
 * that openExport picked from the name at construction. beginPair converts the pair's prefix and
 * letter once and decides whether the prefix needs quoting; add joins each match's rest to that
 * cached prefix. Lines collect in m_pending and go to the file in one write once they reach 64
 * KiB, on flush, or at finish. finish may first add a note that the run was stopped, then closes
 * the file. beginPair must come before the first add of each pair.
 */
#include "report/match_export.h"

#include "scoring/append_number.h"
#include "lists/list_encoding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace morvane {

namespace {

// Lines are collected up to this size before they go to the file in one write.
constexpr std::size_t kPendingLimit = 1 << 16;

// Ten columns, in the same order appendTsvLine writes its fields.
constexpr std::string_view kTsvHeader = "combination\tmethod\tsum_v1\tsum_v2\tsum_v3\tletter\tletter_code\t"
                                        "surname_line\tfirst_name_line\tpatronymic_line\n";

// Fields are quoted as spreadsheets quote them in tab-separated text: only when they hold a tab,
// a double quote or a line break. A field that starts with "#" is quoted too, so that no row can
// be taken for the note a stopped run ends with. These bytes are the same in Windows-1251 and UTF-8.
constexpr std::array<bool, 256> kQuoted = [] {
    std::array<bool, 256> quoted{};
    // "#" is not in the table because it matters only as a field's first byte, and the callers
    // check that separately.
    for (const char byte : {'\t', '"', '\r', '\n'})
        quoted[static_cast<unsigned char>(byte)] = true;
    return quoted;
}();

bool needsQuotes(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) { return kQuoted[static_cast<unsigned char>(byte)]; });
}

void appendQuoted(std::string& out, std::string_view text)
{
    // Each double quote inside is doubled, so a"b is written as "a""b"; tabs and line breaks stay
    // as they are inside the quotes.
    out += '"';
    for (const char byte : text) {
        if (byte == '"')
            out += '"';
        out += byte;
    }
    out += '"';
}

/// `folder` is set to the folder of an export that is a file.
TextFile openExport(const std::filesystem::path& name, std::span<const std::filesystem::path> lists,
                    std::optional<Folder>& folder)
{
    // Standard output and streams return at once, with no check against the lists and no folder.
    const OutputName output = resolveOutputName(name);
    switch (output.kind) {
    case OutputName::Kind::standardOutput:
        return TextFile(OpenFile::standardOutput(name));
    case OutputName::Kind::stream:
        return TextFile(OpenFile::openStream(name));
    case OutputName::Kind::file:
        break;
    }
    // A name that does not exist yet has no identity, so it skips the check against the lists.
    if (const std::optional<FileIdentity> identity = identityOf(output.path)) {
        for (const std::filesystem::path& list : lists) {
            if (identityOf(list) == identity)
                throw fileError("Cannot create", name, "It is one of the lists the run reads");
        }
    }
    folder = Folder::holding(output.path);
    return TextFile(*folder, output.path.filename(), TextFile::Mode::replace);
}

} // namespace

ExportFormat exportFormatOf(const std::filesystem::path& file)
{
    return file.extension() == ".jsonl" ? ExportFormat::jsonLines : ExportFormat::tsv;
}

// m_folder is declared before m_out, so it already exists when openExport assigns it. m_jsonLine
// fixes the key order once; its placeholder values are overwritten by position for each match.
MatchExport::MatchExport(const std::filesystem::path& file, ExportFormat format,
                         std::span<const std::filesystem::path> lists)
    : m_format(format)
    , m_out(openExport(file, lists, m_folder))
    , m_jsonLine(std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json{
          {"combination", ""}, {"method", 0}, {"sum_v1", 0}, {"sum_v2", 0}, {"sum_v3", 0}, {"letter", ""},
          {"letter_code", 0}, {"surname_line", 0}, {"first_name_line", 0}, {"patronymic_line", 0}}))
{
    // The header waits in m_pending and reaches the file with the first write.
    if (m_format == ExportFormat::tsv)
        m_pending += kTsvHeader;
}

MatchExport::~MatchExport() = default;

void MatchExport::beginPair(std::string_view prefix, const Sums& prefixSums, unsigned char letter)
{
    m_prefix.utf8 = windows1251ToUtf8(prefix);
    m_prefix.sums = prefixSums;
    // The prefix opens the field, so only its first byte can be a leading "#". front() relies on
    // the prefix having at least one byte.
    m_prefix.needsQuotes = needsQuotes(prefix) || prefix.front() == '#';
    const char byte = static_cast<char>(letter);
    m_prefix.letter = windows1251ToUtf8(std::string_view(&byte, 1));
    m_prefix.code = letter;
}

void MatchExport::add(std::string_view rest, Method method, const SourceLines& lines)
{
    ++m_count;
    try {
        if (m_format == ExportFormat::jsonLines)
            appendJsonLine(rest, method, lines);
        else
            appendTsvLine(rest, method, lines);
    } catch (const std::bad_alloc&) {
        throw fileError("Cannot write", m_out.path(), "Not enough memory");
    }
    // The size is checked only after a whole line is appended, so no line is split across writes.
    if (m_pending.size() >= kPendingLimit)
        flush();
}

void MatchExport::appendTsvLine(std::string_view rest, Method method, const SourceLines& lines)
{
    const std::string restUtf8 = windows1251ToUtf8(rest);
    // Quoting is decided on the Windows-1251 bytes; the bytes it looks for are the same in UTF-8.
    if (m_prefix.needsQuotes || needsQuotes(rest)) {
        appendQuoted(m_pending, m_prefix.utf8 + restUtf8);
    } else {
        m_pending += m_prefix.utf8;
        m_pending += restUtf8;
    }
    m_pending += '\t';
    // The tag's second character, the digit of "v1", "v2" or "v3".
    m_pending += methodTag(method)[1];
    const Sums restSums = sumsOf(rest);
    for (const Method scored : kMethods) {
        m_pending += '\t';
        // For each method, the sum is the prefix's sum plus the rest's: 400 and 266 give 666.
        appendNumber(m_pending, static_cast<std::uint64_t>(m_prefix.sums[scored] + restSums[scored]));
    }
    m_pending += '\t';
    // A letter that is exactly "#" is quoted so that the row cannot start a line that looks like
    // the stop note.
    if (needsQuotes(m_prefix.letter) || m_prefix.letter == "#")
        appendQuoted(m_pending, m_prefix.letter);
    else
        m_pending += m_prefix.letter;
    for (const std::size_t number : {static_cast<std::size_t>(m_prefix.code), lines.fam, lines.name, lines.otch}) {
        m_pending += '\t';
        appendNumber(m_pending, number);
    }
    m_pending += '\n';
}

void MatchExport::appendJsonLine(std::string_view rest, Method method, const SourceLines& lines)
{
    const Sums restSums = sumsOf(rest);
    // By position, in the order the constructor gave the keys.
    auto value = m_jsonLine->begin();
    *value++ = m_prefix.utf8 + windows1251ToUtf8(rest);
    *value++ = static_cast<int>(method);
    for (const Method scored : kMethods)
        *value++ = m_prefix.sums[scored] + restSums[scored];
    *value++ = m_prefix.letter;
    *value++ = m_prefix.code;
    for (const std::size_t number : {lines.fam, lines.name, lines.otch})
        *value++ = number;
    // dump() with no indent writes the object on one line and escapes the strings.
    m_pending += m_jsonLine->dump();
    m_pending += '\n';
}

void MatchExport::flush()
{
    m_out.write(m_pending);
    m_pending.clear();
}

void MatchExport::finish(bool stopped)
{
    // A stopped TSV export ends with a "#" line; this is why fields that begin with "#" are
    // quoted.
    if (stopped) {
        if (m_format == ExportFormat::jsonLines) {
            m_pending += nlohmann::ordered_json{{"stopped", true}, {"matches", m_count}}.dump();
            m_pending += '\n';
        } else {
            m_pending += "# stopped after ";
            appendNumber(m_pending, static_cast<std::uint64_t>(m_count));
            m_pending += " matches\n";
        }
    }
    flush();
    m_out.close();
}

} // namespace morvane
