#pragma once

// What the search run needs of a window. The Qt window, the command line and the tests each
// implement it; the run never knows which one it talks to.

#include <cstdint>
#include <string>

namespace morvane {

class RunWindow {
public:
    virtual ~RunWindow() = default;

    virtual void setStartVisible(bool visible) = 0;
    /// The check box of the match pages, greyed out during a run; the run takes from its
    /// options whether the pages are written.
    virtual void setPagesCheckEnabled(bool enabled) = 0;

    virtual void setProgressMinimum(std::int64_t value) = 0;
    virtual void setProgressMaximum(std::int64_t value) = 0;
    virtual void setProgressPosition(std::int64_t value) = 0;

    /// Panel 0 holds the total, panels 1 to 3 the counts per method. The text is UTF-8.
    virtual void setPanelText(std::size_t panel, const std::string& text) = 0;

    /// Lets the window handle what is waiting (repaints, clicks), then returns.
    virtual void processEvents() = 0;

    /// An information message with an OK button; returns when it is closed. Texts are UTF-8.
    virtual void showMessage(const std::string& text, const std::string& caption) = 0;

    /// Something the user should know that does not stop the run, such as an old page that could
    /// not be deleted. UTF-8; it is not one of the window's texts.
    virtual void showWarning(const std::string& text) = 0;
};

} // namespace morvane
