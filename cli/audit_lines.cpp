/*
 * Turns audit results into --check text. readingText explains the encoding choice from the forced
 * flag, then the detection basis, then the runner-up and lead. printFindings writes one line per
 * finding, with the entry's bytes converted from Windows-1251 to UTF-8. printFindingCounts totals
 * the per-kind counts and labels each count with kindName.
 */
#include "cli/audit_lines.h"

#include "lists/list_encoding.h"

#include <cstdio>

namespace morvane {

namespace {

const char* kindName(FindingKind kind)
{
    // Indexed by the FindingKind value, so the labels must stay in the enum's order.
    constexpr std::array<const char*, kFindingKinds> kNames{
        "Latin letters",  "small ё",      "undefined bytes", "control characters", "byte-order marks",
        "UTF-8 as Windows-1251", "spaces at an end", "empty entries",      "duplicates", "encodings overridden",
        "close calls"};
    return kNames[static_cast<std::size_t>(kind)];
}

} // namespace

std::string readingText(const ListEncoding& encoding)
{
    const Detection& detected = encoding.detected;
    const std::string read = "read as " + std::string(encodingName(encoding.read));
    // A forced encoding is reported without any detection detail.
    if (encoding.forced)
        return read + ", as --encoding asked";
    switch (detected.basis) {
    case Detection::Basis::ascii:
        return read + ": all of it is ASCII, which every encoding reads alike";
    case Detection::Basis::byteOrderMark:
        return read + ", by its byte-order mark";
    case Detection::Basis::zeroBytes:
        return read + ", by its zero bytes";
    case Detection::Basis::tooShort:
        return read + ": too few letters to tell it from " + std::string(encodingName(*detected.runnerUp));
    case Detection::Basis::letters:
        break;
    }
    // Only the letters basis reaches here. Without a runner-up, no other encoding decoded the
    // text. Otherwise the runner-up is named as sure or as a close call.
    if (!detected.runnerUp)
        return read + ": no other encoding reads it";
    if (!detected.close())
        return read + ", sure by how its letters read (the next likeliest: " + std::string(encodingName(*detected.runnerUp))
               + ")";
    char lead[32];
    // The lead is printed to one decimal, so 0.46 appears as "0.5 bits".
    std::snprintf(lead, sizeof lead, "%.1f", detected.lead);
    return read + " by how its letters read, a close call: " + lead + " bits a letter pair ahead of "
           + std::string(encodingName(*detected.runnerUp));
}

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
    // Every kind is listed, zeros included. Counts of 2 and 1 for the first two kinds print
    // "Findings: 3 (Latin letters 2, small ё 1, undefined bytes 0, …)".
    for (std::size_t kind = 0; kind < kFindingKinds; ++kind)
        out << (kind == 0 ? " (" : ", ") << kindName(static_cast<FindingKind>(kind)) << " " << counts[kind];
    out << ")\n";
}

} // namespace morvane
