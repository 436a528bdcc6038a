#pragma once

// The run's report: the index page with the totals, and the three pages listing the inputs.

#include "lists/name_list.h"
#include "files/text_file.h"
#include "scoring/letters.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace morvane {

/// Raises an error when a name the report writes is taken by anything but a file or a link.
void checkReportNames(const Folder& out);

/// What the index page sums up at the end of a run.
struct ReportSummary {
    std::size_t famCount = 0;
    std::size_t nameCount = 0;
    std::size_t otchCount = 0;
    std::int64_t foundTotal = 0;
    /// Matches per folded first byte of the Combination.
    std::array<std::int64_t, 256> foundByLetter{};
};

/// The index page stays open from the start of a run to its summary.
class RunReport {
public:
    /// Creates index.html in `out` (which must outlive the report) with its first lines, and writes
    /// fams.htm, names.htm and surs.htm, each headed by `target`, the sum the run searches for.
    /// `betweenPieces` is called between pieces of the writing, each a fraction of a millisecond,
    /// so that a window can stay awake.
    RunReport(const Folder& out, const NameList& fams, const NameList& names,
              const NameList& otchs, int target = kMatchTarget, const std::function<void()>& betweenPieces = {});

    /// Writes the summary into the index page and closes it.
    void finish(const ReportSummary& summary);

private:
    void writeSummary(const ReportSummary& summary);

    TextFile m_index;
};

} // namespace morvane
