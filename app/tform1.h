#pragma once

// The program's one window: the three lists with their sizes, the switch for the match pages,
// the start and cancel buttons, the progress bar and the status bar.

#include "app/name_list_model.h"
#include "app/status_bar.h"
#include "desktop/work_folder.h"
#include "run/pacer.h"
#include "run/search_run.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace morvane {

class TForm1 : public QWidget, public RunWindow {
    Q_OBJECT
public:
    /// Builds the window and loads the lists from `folder`, filling it in from its samples first;
    /// a list that cannot be read is reported before the window is shown.
    explicit TForm1(WorkFolder folder, QWidget* parent = nullptr);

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

protected:
    void closeEvent(QCloseEvent* event) override;
    /// The right button or the menu key on the window's face: where the lists and pages are.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FormCreate();
    void sbStartClick();
    void sbCancelClick();

    void openListsFolder();
    void openResultsPage();
    /// out/index.html of the work folder, once a run has written one.
    std::filesystem::path resultsPage() const;

    void showLists();
    /// Puts the run's latest panel texts and bar position on screen.
    void showPending();

    // The controls, by the names the window is known by; each is also its object name.
    QToolButton* sbCancel;
    QToolButton* sbStart;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* lFamsCount;
    QLabel* lNamesCount;
    QLabel* lPatronymicCount;
    QProgressBar* ProgressBar1;
    QListView* lbFams;
    QListView* lbNames;
    QListView* lbotch;
    StatusBar* StatusBar1;
    QCheckBox* cbLog;
    // The context menu and its items, "openListsFolder" and "openResultsPage" by their object names.
    QMenu* m_contextMenu;
    QAction* m_openListsFolder;
    QAction* m_openResultsPage;

    WorkFolder m_folder;
    InputLists m_lists;
    std::exception_ptr m_loadError; // why the lists did not all load, reported again at every start
    NameListModel* m_famsModel;
    NameListModel* m_namesModel;
    NameListModel* m_otchsModel;
    SearchRun m_run{*this};
    // During a run the window takes the panel texts and the bar's position at every match, but
    // shows them and handles its events only when the pacer says so: painting is what costs.
    std::array<std::string, StatusBar::kPanelCount> m_pendingPanels;
    std::array<bool, StatusBar::kPanelCount> m_panelPending{};
    int m_pendingPosition = 0;
    std::optional<std::int64_t> m_progressMaximum; // as the run set it, once it has
    Pacer m_eventPacer{std::chrono::milliseconds(30)};
    bool m_running = false;
    // A close asked for during a run waits until the run has stopped and written its summary.
    bool m_closeRequested = false;
};

} // namespace morvane
