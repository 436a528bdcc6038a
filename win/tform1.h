#pragma once

// The program's one window as a native Win32 window, built from the window's layout table: the
// three lists with their sizes, the switch for the match pages, the start and cancel buttons,
// the progress bar and the status bar.

#include "desktop/window_layout.h"
#include "desktop/work_folder.h"
#include "lists/input_lists.h"
#include "run/pacer.h"
#include "run/search_run.h"

#include <array>
#include <optional>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace morvane {

class TForm1 : public RunWindow {
public:
    /// Creates the window, hidden, and loads the lists from `folder`, filling it in from its
    /// samples first; a list that cannot be read is reported before the window is shown.
    explicit TForm1(WorkFolder folder);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    /// The window; null once it is destroyed, which ends the message loop.
    HWND handle() const { return m_form; }
    HWND control(Control control) const { return m_controls[static_cast<std::size_t>(control)]; }
    /// The tooltip window that shows the controls' hints.
    HWND hints() const { return m_hints; }
    /// The menu of a right click on the window or the menu key.
    HMENU contextMenu() const { return m_contextMenu; }

    /// Hands one message to the window: dialog keys (Tab) first, then the window procedures.
    void dispatch(MSG& message);

    // What the search run asks of the window.
    void setStartVisible(bool visible) override;
    void setPagesCheckEnabled(bool enabled) override;
    void setProgressMinimum(std::int64_t value) override;
    void setProgressMaximum(std::int64_t value) override;
    void setProgressPosition(std::int64_t value) override;
    void setPanelText(std::size_t panel, const std::string& text) override;
    void processEvents() override;
    void showMessage(const std::string& text, const std::string& caption) override;
    void showWarning(const std::string& text) override;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void createControls();
    void FormCreate();
    void sbStartClick();
    void sbCancelClick();
    void showLists();
    /// Fits a count label to its text, as the count labels size themselves.
    void fitToText(Control label);
    void drawEntry(const DRAWITEMSTRUCT& item) const;
    const NameList* listOf(HWND listBox) const;
    /// Puts the run's latest panel texts and bar position on screen.
    void showPending();
    void close();
    void showContextMenu(LPARAM screenPoint);
    /// Opens the folder or the page with the system's program for it, or says that none could.
    void openOrSay(const std::filesystem::path& path);
    std::filesystem::path resultsPage() const;

    WorkFolder m_folder;
    InputLists m_lists;
    HWND m_form = nullptr;
    std::array<HWND, kControlCount> m_controls{};
    HWND m_hints = nullptr;
    HMENU m_contextMenu = nullptr;
    HFONT m_windowFont = nullptr;
    std::array<HFONT, kControlCount> m_fonts{}; // a control's own font; null for the window's
    HWND m_lastFocus = nullptr;                  // given back when the window is activated again
    SearchRun m_run{*this};
    // As in the Qt window: the run's panel texts and bar position are taken at every match and
    // shown only when the pacer lets the window handle its events.
    std::array<std::string, kStatusPanels.size()> m_pendingPanels;
    std::array<bool, kStatusPanels.size()> m_panelPending{};
    int m_pendingPosition = 0;
    std::optional<std::int64_t> m_progressMaximum; // the run's, which the bar may not show as it is
    Pacer m_eventPacer{std::chrono::milliseconds(30)};
    bool m_running = false;
    // A close asked for during a run waits until the run has stopped and written its summary.
    bool m_closeRequested = false;
};

} // namespace morvane
