#pragma once

// The matches of a run written for other tools: a spreadsheet, a script. One line a match, in
// the run's order, as UTF-8: tab-separated values with a header line, or JSON Lines.

#include "files/text_file.h"
#include "scoring/letters.h"
#include "scoring/sums.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace morvane {

enum class ExportFormat { tsv, jsonLines };

/// JSON Lines for a name ending in ".jsonl", tab-separated values for any other.
ExportFormat exportFormatOf(const std::filesystem::path& file);

/// The lines of a match's surname, first name and patronymic in their files, counted from 1.
struct SourceLines {
    std::size_t fam;
    std::size_t name;
    std::size_t otch;
};

/// An export being written. It is written under a temporary name beside the file and takes the
/// file's name only when finished, so that a stopped or failed run never leaves half an export
/// under that name; the temporary file is removed when the export is dropped unfinished.
class MatchExport {
public:
    MatchExport(std::filesystem::path file, ExportFormat format);

    /// One match: its Combination (Windows-1251, as on its page) under its method. Successive
    /// matches often share their first `sharedSize` bytes (those of one surname and first name):
    /// what those bytes give a line is worked out once for all of them. `sharedSize` is at least 1.
    void add(std::string_view combination, std::size_t sharedSize, Method method, const SourceLines& lines);
    /// Writes what is pending, ends the file and gives it its name. After a stop the file's last
    /// line says that the run was stopped and how many matches it holds.
    void finish(bool stopped);

private:
    // What the bytes the last matches shared give their lines.
    struct SharedPart {
        std::string bytes;
        std::string utf8;
        Sums sums{};
        bool needsQuotes = false;
        std::string letter; // the folded first byte as UTF-8
        int code = 0;
    };

    void share(std::string_view bytes);
    void appendTsvLine(std::string_view rest, Method method, const SourceLines& lines);
    void appendJsonLine(std::string_view rest, Method method, const SourceLines& lines);
    void writePending();

    ExportFormat m_format;
    TextFile m_out;
    std::string m_pending;
    std::int64_t m_count = 0;
    SharedPart m_shared;
    nlohmann::ordered_json m_jsonLine; // its values are replaced in place, match by match
};

} // namespace morvane
