#pragma once

// The command line's stand-in for the window: it keeps the progress, shows it on a terminal, and
// passes a request to stop on to the run.

#include "run/pacer.h"
#include "run/search_run.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace morvane {

enum class ProgressStyle {
    none,
    redrawn, // one line redrawn in place with escapes, every 100 ms
    plainLines, // for a terminal that takes no escapes: a line of its own every 5 s
};

/// How the progress shows on `stream`: redrawn on a terminal, in plain lines on one whose TERM is
/// "dumb", not at all on anything else (a file, a pipe), which gets no escapes either.
ProgressStyle progressStyleOf(std::FILE* stream);

class CliWindow : public RunWindow {
public:
    /// `style`: how the progress line shows on stderr.
    explicit CliWindow(ProgressStyle style);

    /// The run to stop when a request to stop arrives; set before the run starts.
    void attach(SearchRun& run) { m_run = &run; }
    /// Removes the progress line, if one is drawn.
    void clearProgress();

    /// The errno of the first failed write of the progress line, 0 when none failed. The line
    /// is not drawn again after a failure.
    int progressWriteError() const { return m_writeError; }

    void setStartVisible(bool) override {}
    void setPagesCheckEnabled(bool) override {}
    void setProgressMinimum(std::int64_t) override {}
    void setProgressMaximum(std::int64_t value) override { m_maximum = value; }
    void setProgressPosition(std::int64_t value) override { m_position = value; }
    void setPanelText(std::size_t, const std::string&) override {}
    void processEvents() override;
    void showMessage(const std::string&, const std::string&) override {}
    void showWarning(const std::string& text) override;

private:
    using Clock = Pacer::Clock;

    void drawProgress();

    ProgressStyle m_style;
    SearchRun* m_run = nullptr;
    std::int64_t m_maximum = 0;
    std::int64_t m_position = 0;
    Clock::time_point m_started = Clock::now();
    Pacer m_drawPacer;
    bool m_drawn = false;
    int m_writeError = 0;
};

} // namespace morvane
