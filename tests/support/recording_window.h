#pragma once

// A window for tests: it records every operation the run asks of it, in order.

#include "run/run_window.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace morvane {

class RecordingWindow : public RunWindow {
public:
    /// Panel texts as the window shows them; they start with the window's start texts.
    std::array<std::string, 4> panels{"Всего соответствий:", "Методом 1:", "Методом 2:", "Методом 3:"};
    bool startVisible = true;
    bool pagesCheckEnabled = true;
    std::int64_t progressMinimum = 0;
    std::int64_t progressMaximum = 100;
    std::int64_t progressPosition = 0;
    /// Every operation as a short text, such as "position 3" or "panel 0 Найдено соответствий: 1".
    std::vector<std::string> log;
    /// Called inside processEvents, where a real window would deliver a click.
    std::function<void()> onProcessEvents;

    void setStartVisible(bool visible) override;
    void setPagesCheckEnabled(bool enabled) override;
    void setProgressMinimum(std::int64_t value) override;
    void setProgressMaximum(std::int64_t value) override;
    void setProgressPosition(std::int64_t value) override;
    void setPanelText(std::size_t panel, const std::string& text) override;
    void processEvents() override;
    void showMessage(const std::string& text, const std::string& caption) override;
    void showWarning(const std::string& text) override;
};

} // namespace morvane
