#pragma once

// The matches of a run written for other tools: a spreadsheet, a script. One line a match, in
// the run's order, as UTF-8: tab-separated values with a header line, or JSON Lines.

#include "files/text_file.h"
#include "report/match_writer.h"
#include "scoring/letters.h"
#include "scoring/sums.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvane {

enum class ExportFormat { tsv, jsonLines };

/// JSON Lines for a name ending in ".jsonl", tab-separated values for any other.
ExportFormat exportFormatOf(const std::filesystem::path& file);

/// An export being written where its name says, as a shell redirection would: "-" and the file
/// standard output is are standard output; a FIFO, a device or a terminal is written directly. A
/// file (or a free name, or the file a link leads to) is written under a temporary name beside it
/// and takes its name only when finished, so that a stopped or failed run never leaves half an
/// export there; the temporary file is removed when the export is dropped unfinished.
class MatchExport : public MatchWriter {
public:
    /// Raises "Cannot create file" before anything is written when the name is a folder, one of
    /// `lists` (the files the run reads), or in a folder where no file can be made.
    MatchExport(const std::filesystem::path& file, ExportFormat format,
                std::span<const std::filesystem::path> lists = {});
    ~MatchExport() override;

    /// What the prefix gives a line (its UTF-8, its quoting, its letter) is worked out once for
    /// all the matches of the pair.
    void beginPair(std::string_view prefix, const Sums& prefixSums, unsigned char letter) override;
    /// One match: the rest of its Combination (Windows-1251, as on its page) under its method.
    void add(std::string_view rest, Method method, const SourceLines& lines) override;
    void flush() override;
    /// Writes what is pending, ends the file and gives it its name. After a stop the file's last
    /// line says that the run was stopped and how many matches it holds.
    void finish(bool stopped);

private:
    // What the pair's prefix gives its lines.
    struct Prefix {
        std::string utf8;
        Sums sums{};
        bool needsQuotes = false;
        std::string letter; // the folded first byte as UTF-8
        int code = 0;
    };

    void appendTsvLine(std::string_view rest, Method method, const SourceLines& lines);
    void appendJsonLine(std::string_view rest, Method method, const SourceLines& lines);

    ExportFormat m_format;
    std::optional<Folder> m_folder; // the folder of an export that is a file, held while it is written
    TextFile m_out;
    std::string m_pending;
    std::int64_t m_count = 0;
    Prefix m_prefix;
    std::unique_ptr<nlohmann::ordered_json> m_jsonLine; // its values are replaced in place, match by match
};

} // namespace morvane
