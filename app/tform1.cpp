#include "app/tform1.h"

#include "app/desktop_open.h"
#include "app/message_box.h"
#include "app/window_palette.h"
#include "desktop/window_layout.h"
#include "lists/list_loading.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QStyleFactory>

#include <algorithm>
#include <climits>

namespace morvane {

namespace {

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Font sizes are character heights in pixels: the window's layout is fixed in pixels.
QFont layoutFont(FontLayout layout)
{
    return windowFont(layout.height, layout.bold);
}

QRect toQRect(Rect rect)
{
    return {rect.left, rect.top, rect.width, rect.height};
}

QToolButton* speedButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // Not flat: raised at rest and sunken while pressed, with the bevel of Qt's Windows style, which
    // keeps the face one flat button colour where Fusion would shade it.
    if (QStyle* bevel = QStyleFactory::create(QStringLiteral("Windows"))) {
        bevel->setParent(button);
        button->setStyle(bevel);
    }
    button->setAutoRaise(false);
    button->setAutoFillBackground(true); // opaque, so that sbStart hides sbCancel completely
    button->setFocusPolicy(Qt::NoFocus); // the mouse only
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QListView* listBox(QWidget* parent)
{
    auto* list = new QListView(parent);
    list->setUniformItemSizes(true);
    return list;
}

QProgressBar* progressBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    bar->setValue(0);
    return bar;
}

StatusBar* statusBar(QWidget* parent)
{
    static_assert(kStatusPanels.size() == StatusBar::kPanelCount);
    std::array<int, StatusBar::kPanelCount> widths{};
    for (std::size_t panel = 0; panel < StatusBar::kPanelCount; ++panel)
        widths[panel] = kStatusPanels[panel].width;
    auto* bar = new StatusBar(widths, parent);
    for (std::size_t panel = 0; panel < StatusBar::kPanelCount; ++panel)
        bar->setPanelText(panel, text(kStatusPanels[panel].text));
    return bar;
}

QWidget* makeControl(QWidget* parent, const ControlLayout& layout)
{
    QWidget* widget = nullptr;
    // The role a colour is given to: a button's text or a label's.
    QPalette::ColorRole textRole = QPalette::WindowText;
    switch (layout.kind) {
    case ControlKind::speedButton:
        widget = speedButton(parent);
        static_cast<QToolButton*>(widget)->setText(text(layout.text));
        textRole = QPalette::ButtonText;
        break;
    case ControlKind::label:
        widget = new QLabel(text(layout.text), parent);
        break;
    case ControlKind::progressBar:
        widget = progressBar(parent);
        break;
    case ControlKind::listBox:
        widget = listBox(parent);
        break;
    case ControlKind::statusBar:
        widget = statusBar(parent);
        break;
    case ControlKind::checkBox:
        widget = new QCheckBox(text(layout.text), parent);
        break;
    }
    widget->setObjectName(QString::fromLatin1(layout.name));
    widget->setGeometry(toQRect(layout.rect));
    if (layout.font)
        widget->setFont(layoutFont(*layout.font));
    if (layout.colour) {
        QPalette palette = widget->palette();
        palette.setColor(textRole, QColor(layout.colour->red, layout.colour->green, layout.colour->blue));
        widget->setPalette(palette);
    }
    if (!layout.hint.empty())
        widget->setToolTip(text(layout.hint));
    return widget;
}

// The bar counts in int; lists never come near that, but the run counts in 64 bits.
int barValue(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX));
}

} // namespace

TForm1::TForm1(WorkFolder folder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_folder(std::move(folder))
    , m_famsModel(new NameListModel(this))
    , m_namesModel(new NameListModel(this))
    , m_otchsModel(new NameListModel(this))
{
    const Rect& frame = kWindowLayout.rect;
    setObjectName(QString::fromLatin1(kWindowLayout.name));
    setWindowTitle(text(kWindowLayout.caption));
    setFont(layoutFont(kWindowLayout.font));
    setFixedSize(frame.width, frame.height);
    move(frame.left, frame.top);
    setAutoFillBackground(true);
    // Set before the controls are made, which take it over; the window's ground is the button face.
    QPalette facePalette = windowPalette();
    facePalette.setColor(QPalette::Window, facePalette.color(QPalette::Button));
    setPalette(facePalette);

    // Made in the table's order, later controls lie above earlier ones: sbStart covers sbCancel.
    std::array<QWidget*, kControlCount> controls{};
    for (std::size_t i = 0; i < kControlCount; ++i)
        controls[i] = makeControl(this, kWindowLayout.controls[i]);
    const auto control = [&controls]<typename Widget>(Control name, Widget*& member) {
        member = static_cast<Widget*>(controls[static_cast<std::size_t>(name)]);
    };
    control(Control::sbCancel, sbCancel);
    control(Control::sbStart, sbStart);
    control(Control::Label1, Label1);
    control(Control::Label2, Label2);
    control(Control::Label3, Label3);
    control(Control::lFamsCount, lFamsCount);
    control(Control::lNamesCount, lNamesCount);
    control(Control::lPatronymicCount, lPatronymicCount);
    control(Control::ProgressBar1, ProgressBar1);
    control(Control::lbFams, lbFams);
    control(Control::lbNames, lbNames);
    control(Control::lbotch, lbotch);
    control(Control::StatusBar1, StatusBar1);
    control(Control::cbLog, cbLog);

    lbFams->setModel(m_famsModel);
    lbNames->setModel(m_namesModel);
    lbotch->setModel(m_otchsModel);
    cbLog->setChecked(true);

    setTabOrder(lbFams, lbNames);
    setTabOrder(lbNames, lbotch);
    setTabOrder(lbotch, cbLog);
    lbFams->setFocus();

    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("contextMenu"));
    // A popup is a window of its own, which takes neither its parent's palette nor its font.
    m_contextMenu->setPalette(windowPalette());
    m_contextMenu->setFont(windowFont(11));
    m_openListsFolder = m_contextMenu->addAction(text(kOpenListsFolderText), this, &TForm1::openListsFolder);
    m_openListsFolder->setObjectName(QStringLiteral("openListsFolder"));
    m_openResultsPage = m_contextMenu->addAction(text(kOpenResultsPageText), this, &TForm1::openResultsPage);
    m_openResultsPage->setObjectName(QStringLiteral("openResultsPage"));

    connect(sbStart, &QToolButton::clicked, this, &TForm1::sbStartClick);
    connect(sbCancel, &QToolButton::clicked, this, &TForm1::sbCancelClick);

    FormCreate();
}

void TForm1::FormCreate()
{
    try {
        prepareWorkFolder(m_folder);
        loadInputLists(m_folder.path, m_lists);
    } catch (const std::exception& error) {
        // Reported before the window is shown; the lists loaded so far are shown all the same,
        // but never searched: a run over part of the lists would replace the last results.
        m_loadError = std::current_exception();
        showErrorReport(nullptr, error);
    }
    showLists();
}

void TForm1::showLists()
{
    m_famsModel->setEntries(m_lists.fams);
    m_namesModel->setEntries(m_lists.names);
    m_otchsModel->setEntries(m_lists.otchs);
    lFamsCount->setText(QString::number(m_lists.fams.size()));
    lNamesCount->setText(QString::number(m_lists.names.size()));
    lPatronymicCount->setText(QString::number(m_lists.otchs.size()));
    for (QLabel* count : {lFamsCount, lNamesCount, lPatronymicCount})
        count->adjustSize();
}

void TForm1::sbStartClick()
{
    if (m_loadError) {
        try {
            std::rethrow_exception(m_loadError);
        } catch (const std::exception& error) {
            showErrorReport(this, error);
        }
        return;
    }
    m_running = true;
    m_closeRequested = false;
    m_eventPacer.expire(); // the first look inside the run shows the run's controls at once
    m_progressMaximum.reset();
    try {
        RunOptions options;
        options.matchPages = cbLog->isChecked();
        m_run.run(m_lists, m_folder.path, options);
    } catch (const std::exception& error) {
        showPending();
        showErrorReport(this, error);
    }
    m_running = false;
    if (m_closeRequested)
        close();
}

void TForm1::showPending()
{
    for (std::size_t panel = 0; panel < StatusBar::kPanelCount; ++panel) {
        if (m_panelPending[panel])
            StatusBar1->setPanelText(panel, QString::fromStdString(m_pendingPanels[panel]));
        m_panelPending[panel] = false;
    }
    ProgressBar1->setValue(m_pendingPosition);
}

void TForm1::sbCancelClick()
{
    m_run.requestStop();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing the window stops a run the way the cancel button does: the summary is still written,
    // and the window closes once the run has stopped.
    if (m_running) {
        m_closeRequested = true;
        m_run.requestStop();
        event->ignore();
        return;
    }
    event->accept();
}

std::filesystem::path TForm1::resultsPage() const
{
    return m_folder.path / "out" / "index.html";
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    std::error_code ignored;
    m_openResultsPage->setEnabled(std::filesystem::is_regular_file(resultsPage(), ignored));
    // Not exec(): a menu opened during a run must not hold the run up.
    m_contextMenu->popup(event->globalPos());
}

namespace {

// Without a file manager or a browser the user still learns where the folder or the page is.
void openOrSay(QWidget* parent, const std::filesystem::path& path)
{
    const QString name = toQString(path);
    if (!openOnDesktop(QUrl::fromLocalFile(name)))
        showMessageBox(parent, QMessageBox::Warning, QCoreApplication::applicationName(),
                       text(kCannotOpenText) + QDir::toNativeSeparators(name));
}

} // namespace

void TForm1::openListsFolder()
{
    openOrSay(this, m_folder.path);
}

void TForm1::openResultsPage()
{
    openOrSay(this, resultsPage());
}

void TForm1::setStartVisible(bool visible)
{
    sbStart->setVisible(visible);
}

void TForm1::setPagesCheckEnabled(bool enabled)
{
    cbLog->setEnabled(enabled);
}

void TForm1::setProgressMinimum(std::int64_t value)
{
    ProgressBar1->setMinimum(barValue(value));
}

void TForm1::setProgressMaximum(std::int64_t value)
{
    // A range of 0 to 0 would make the bar a busy indicator; an empty run shows as complete instead.
    ProgressBar1->setMaximum(std::max(barValue(value), ProgressBar1->minimum() + 1));
    m_progressMaximum = value;
}

void TForm1::setProgressPosition(std::int64_t value)
{
    m_pendingPosition = m_progressMaximum == 0 ? ProgressBar1->maximum() : barValue(value);
}

void TForm1::setPanelText(std::size_t panel, const std::string& text)
{
    m_pendingPanels.at(panel) = text;
    m_panelPending[panel] = true;
}

void TForm1::processEvents()
{
    // The run asks after every match and every few milliseconds besides.
    if (!m_eventPacer.due())
        return;
    showPending();
    QCoreApplication::processEvents();
}

void TForm1::showWarning(const std::string& text)
{
    // The window's texts stay as they are: a warning goes where a desktop program's log goes.
    qWarning().noquote() << QString::fromStdString(text);
}

void TForm1::showMessage(const std::string& text, const std::string& caption)
{
    showPending();
    if (m_closeRequested)
        return;
    showMessageBox(this, QMessageBox::Information, QString::fromStdString(caption), QString::fromStdString(text));
}

} // namespace morvane
