#pragma once

// The command line's stand-in for the window: it keeps the progress, draws it as one line on
// a terminal, and passes a request to stop on to the run.

#include "run/pacer.h"
#include "run/search_run.h"

#include <chrono>
#include <cstdint>

namespace morvane {

class CliWindow : public RunWindow {
public:
    /// `showProgress`: draw the progress line on stderr (only when stderr is a terminal).
    explicit CliWindow(bool showProgress);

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
    void setPanelText(int, const std::string&) override {}
    void processEvents() override;
    void showMessage(const std::string&, const std::string&) override {}
    void showWarning(const std::string& text) override;

private:
    using Clock = Pacer::Clock;

    void drawProgress();

    bool m_showProgress;
    SearchRun* m_run = nullptr;
    std::int64_t m_maximum = 0;
    std::int64_t m_position = 0;
    Clock::time_point m_started = Clock::now();
    Pacer m_drawPacer{std::chrono::milliseconds(100)};
    bool m_drawn = false;
    int m_writeError = 0;
};

} // namespace morvane
