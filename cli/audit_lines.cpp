#include "cli/audit_lines.h"

#include "lists/list_encoding.h"

namespace morvane {

namespace {

const char* kindName(FindingKind kind)
{
    constexpr std::array<const char*, kFindingKinds> kNames{
        "Latin letters",  "small ё",      "undefined bytes", "control characters", "byte-order marks",
        "UTF-8 as Windows-1251", "spaces at an end", "empty entries",      "duplicates", "encodings overridden"};
    return kNames[static_cast<std::size_t>(kind)];
}

} // namespace

void printFindings(std::ostream& out, const std::string& file, const std::vector<Finding>& findings)
{
    for (const Finding& finding : findings) {
        if (finding.line == 0)
            out << file << ": " << finding.reason << "\n";
        else
            out << file << ":" << finding.line << ": " << windows1251ToUtf8(finding.entry) << ": " << finding.reason << "\n";
    }
}

void printFindingCounts(std::ostream& out, const std::array<std::size_t, kFindingKinds>& counts)
{
    std::size_t total = 0;
    for (const std::size_t count : counts)
        total += count;
    out << "Findings: " << total;
    for (std::size_t kind = 0; kind < kFindingKinds; ++kind)
        out << (kind == 0 ? " (" : ", ") << kindName(static_cast<FindingKind>(kind)) << " " << counts[kind];
    out << ")\n";
}

} // namespace morvane
