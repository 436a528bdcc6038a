/*
 * Each RunWindow operation stores its value in the matching public field, so a test can read the
 * window's final state, and appends a short text to log, so the order of operations can be checked
 * too. processEvents, showMessage and showWarning store nothing and only log. processEvents then
 * calls onProcessEvents, which lets a test act where a real window would deliver a click.
 */
#include "tests/support/recording_window.h"

namespace morvane {

void RecordingWindow::setStartVisible(bool visible)
{
    startVisible = visible;
    log.push_back(visible ? "show start" : "hide start");
}

void RecordingWindow::setPagesCheckEnabled(bool enabled)
{
    pagesCheckEnabled = enabled;
    log.push_back(enabled ? "enable pages check" : "disable pages check");
}

void RecordingWindow::setProgressMinimum(std::int64_t value)
{
    progressMinimum = value;
    log.push_back("minimum " + std::to_string(value));
}

void RecordingWindow::setProgressMaximum(std::int64_t value)
{
    progressMaximum = value;
    log.push_back("maximum " + std::to_string(value));
}

void RecordingWindow::setProgressPosition(std::int64_t value)
{
    progressPosition = value;
    log.push_back("position " + std::to_string(value));
}

void RecordingWindow::setPanelText(std::size_t panel, const std::string& text)
{
    // at() throws std::out_of_range for a panel past the fourth instead of writing outside the
    // array.
    panels.at(panel) = text;
    log.push_back("panel " + std::to_string(panel) + " " + text);
}

void RecordingWindow::processEvents()
{
    log.push_back("events");
    if (onProcessEvents)
        onProcessEvents();
}

void RecordingWindow::showMessage(const std::string& text, const std::string& caption)
{
    log.push_back("message " + text + " | " + caption);
}

void RecordingWindow::showWarning(const std::string& text)
{
    log.push_back("warning " + text);
}

} // namespace morvane
