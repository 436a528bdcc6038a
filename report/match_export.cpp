#include "report/match_export.h"

#include "scoring/append_number.h"
#include "lists/list_encoding.h"

#include <algorithm>
#include <array>

namespace morvane {

namespace {

// Lines are collected up to this size before they go to the file in one write.
constexpr std::size_t kPendingLimit = 1 << 16;

constexpr std::string_view kTsvHeader = "combination\tmethod\tsum_v1\tsum_v2\tsum_v3\tletter\tletter_code\t"
                                        "surname_line\tfirst_name_line\tpatronymic_line\n";

// Fields are quoted as spreadsheets quote them in tab-separated text: only when they hold a tab,
// a double quote or a line break. A field that starts with "#" is quoted too, so that no row can
// be taken for the note a stopped run ends with. These bytes are the same in Windows-1251 and UTF-8.
constexpr std::array<bool, 256> kQuoted = [] {
    std::array<bool, 256> quoted{};
    for (const unsigned char byte : {'\t', '"', '\r', '\n'})
        quoted[byte] = true;
    return quoted;
}();

bool needsQuotes(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) { return kQuoted[static_cast<unsigned char>(byte)]; });
}

void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char byte : text) {
        if (byte == '"')
            out += '"';
        out += byte;
    }
    out += '"';
}

} // namespace

ExportFormat exportFormatOf(const std::filesystem::path& file)
{
    return file.extension() == ".jsonl" ? ExportFormat::jsonLines : ExportFormat::tsv;
}

MatchExport::MatchExport(std::filesystem::path file, ExportFormat format)
    : m_format(format)
    , m_out(std::move(file), TextFile::Mode::replace)
    , m_jsonLine{{"combination", ""},  {"method", 0},       {"sum_v1", 0},          {"sum_v2", 0},
                 {"sum_v3", 0},        {"letter", ""},      {"letter_code", 0},     {"surname_line", 0},
                 {"first_name_line", 0}, {"patronymic_line", 0}}
{
    if (m_format == ExportFormat::tsv)
        m_pending += kTsvHeader;
}

void MatchExport::share(std::string_view bytes)
{
    if (bytes == m_shared.bytes)
        return;
    m_shared.bytes.assign(bytes);
    m_shared.utf8 = windows1251ToUtf8(bytes);
    m_shared.sums = sumsOf(bytes);
    m_shared.needsQuotes = needsQuotes(bytes) || bytes.front() == '#';
    const char letter = static_cast<char>(foldLetter(static_cast<unsigned char>(bytes.front())));
    m_shared.letter = windows1251ToUtf8(std::string_view(&letter, 1));
    m_shared.code = static_cast<unsigned char>(letter);
}

void MatchExport::add(std::string_view combination, std::size_t sharedSize, Method method, const SourceLines& lines)
{
    ++m_count;
    share(combination.substr(0, sharedSize));
    const std::string_view rest = combination.substr(sharedSize);
    if (m_format == ExportFormat::jsonLines)
        appendJsonLine(rest, method, lines);
    else
        appendTsvLine(rest, method, lines);
    if (m_pending.size() >= kPendingLimit)
        writePending();
}

void MatchExport::appendTsvLine(std::string_view rest, Method method, const SourceLines& lines)
{
    const std::string restUtf8 = windows1251ToUtf8(rest);
    if (m_shared.needsQuotes || needsQuotes(rest)) {
        appendQuoted(m_pending, m_shared.utf8 + restUtf8);
    } else {
        m_pending += m_shared.utf8;
        m_pending += restUtf8;
    }
    m_pending += '\t';
    m_pending += methodTag(method)[1];
    const Sums restSums = sumsOf(rest);
    for (const Method scored : kMethods) {
        m_pending += '\t';
        appendNumber(m_pending, static_cast<std::uint64_t>(m_shared.sums[scored] + restSums[scored]));
    }
    m_pending += '\t';
    if (needsQuotes(m_shared.letter) || m_shared.letter == "#")
        appendQuoted(m_pending, m_shared.letter);
    else
        m_pending += m_shared.letter;
    for (const std::size_t number : {static_cast<std::size_t>(m_shared.code), lines.fam, lines.name, lines.otch}) {
        m_pending += '\t';
        appendNumber(m_pending, number);
    }
    m_pending += '\n';
}

void MatchExport::appendJsonLine(std::string_view rest, Method method, const SourceLines& lines)
{
    const Sums restSums = sumsOf(rest);
    // By position, in the order the constructor gave the keys.
    auto value = m_jsonLine.begin();
    *value++ = m_shared.utf8 + windows1251ToUtf8(rest);
    *value++ = static_cast<int>(method);
    for (const Method scored : kMethods)
        *value++ = m_shared.sums[scored] + restSums[scored];
    *value++ = m_shared.letter;
    *value++ = m_shared.code;
    for (const std::size_t number : {lines.fam, lines.name, lines.otch})
        *value++ = number;
    m_pending += m_jsonLine.dump();
    m_pending += '\n';
}

void MatchExport::writePending()
{
    m_out.write(m_pending);
    m_pending.clear();
}

void MatchExport::finish(bool stopped)
{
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
    writePending();
    m_out.close();
}

} // namespace morvane
