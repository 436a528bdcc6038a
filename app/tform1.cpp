#include "app/tform1.h"

#include "app/desktop_open.h"
#include "app/message_box.h"
#include "app/window_palette.h"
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

constexpr std::array<int, StatusBar::kPanelCount> kPanelWidths{250, 150, 150, 150};

template <typename Widget>
Widget* place(Widget* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

void setTextColour(QWidget* widget, QPalette::ColorRole role, QColor colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QToolButton* speedButton(QWidget* parent, const char* name, QRect geometry, const QString& text, QFont font,
                         QColor colour)
{
    auto* button = place(new QToolButton(parent), name, geometry);
    button->setText(text);
    button->setFont(font);
    setTextColour(button, QPalette::ButtonText, colour);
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

QLabel* label(QWidget* parent, const char* name, QRect geometry, const QString& text, QFont font)
{
    auto* label = place(new QLabel(text, parent), name, geometry);
    label->setFont(font);
    return label;
}

QListView* listBox(QWidget* parent, NameListModel* model, const QString& hint)
{
    auto* list = new QListView(parent);
    list->setModel(model);
    list->setUniformItemSizes(true);
    list->setToolTip(hint);
    return list;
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
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Тот кто ищет 666, тот всегда найдёт 666"));
    setFont(windowFont(11));
    setFixedSize(730, 399);
    move(284, 214);
    setAutoFillBackground(true);
    // Set before the controls are made, which take it over; the window's ground is the button face.
    QPalette facePalette = windowPalette();
    facePalette.setColor(QPalette::Window, facePalette.color(QPalette::Button));
    setPalette(facePalette);

    // Created in this order, later controls lie above earlier ones: sbStart covers sbCancel.
    sbCancel = speedButton(this, "sbCancel", {400, 328, 161, 33}, QStringLiteral("Прервать поиск"),
                           windowFont(16, true), Qt::red);
    sbStart = speedButton(this, "sbStart", {272, 328, 441, 33}, QStringLiteral("Найти комбинации имён равные \"666\""),
                          windowFont(13, true), QColor(0, 85, 85));
    sbStart->setToolTip(QStringLiteral("Запуск поиска комбинаций имён, отчеств и фамилий которые дают число 666"));

    Label1 = label(this, "Label1", {8, 16, 120, 13}, QStringLiteral("Исходных фамилий:"), windowFont(11, true));
    Label2 = label(this, "Label2", {248, 16, 97, 13}, QStringLiteral("Исходных имён:"), windowFont(11, true));
    Label3 = label(this, "Label3", {488, 16, 113, 13}, QStringLiteral("Исходных отчеств:"), windowFont(11, true));
    lFamsCount = label(this, "lFamsCount", {136, 16, 9, 16}, QStringLiteral("0"), windowFont(13, true));
    lNamesCount = label(this, "lNamesCount", {352, 16, 9, 16}, QStringLiteral("0"), windowFont(13, true));
    lPatronymicCount = label(this, "lPatronymicCount", {608, 16, 9, 16}, QStringLiteral("0"), windowFont(13, true));
    for (QLabel* count : {lFamsCount, lNamesCount, lPatronymicCount})
        setTextColour(count, QPalette::WindowText, Qt::darkBlue);

    ProgressBar1 = place(new QProgressBar(this), "ProgressBar1", {0, 368, 730, 12});
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);

    lbFams = place(listBox(this, m_famsModel, QStringLiteral("Список исходных фамилий")), "lbFams",
                   {8, 40, 233, 281});
    lbNames = place(listBox(this, m_namesModel, QStringLiteral("Список исходных имён")), "lbNames",
                    {248, 40, 233, 281});
    lbotch = place(listBox(this, m_otchsModel, QStringLiteral("Список исходных отчеств")), "lbotch",
                   {488, 40, 233, 281});

    StatusBar1 = place(new StatusBar(kPanelWidths, this), "StatusBar1", {0, 380, 730, 19});
    StatusBar1->setPanelText(0, QStringLiteral("Всего соответствий:"));
    for (int method = 1; method <= 3; ++method)
        StatusBar1->setPanelText(method, QStringLiteral("Методом %1:").arg(method));

    cbLog = place(new QCheckBox(QStringLiteral("Создавать списки найденых имён"), this), "cbLog", {8, 336, 233, 17});
    cbLog->setChecked(true);
    cbLog->setToolTip(QStringLiteral("Создавать ли списки с именами которые = 666 ?"));

    setTabOrder(lbFams, lbNames);
    setTabOrder(lbNames, lbotch);
    setTabOrder(lbotch, cbLog);
    lbFams->setFocus();

    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("contextMenu"));
    // A popup is a window of its own, which takes neither its parent's palette nor its font.
    m_contextMenu->setPalette(windowPalette());
    m_contextMenu->setFont(windowFont(11));
    m_openListsFolder = m_contextMenu->addAction(QStringLiteral("Открыть папку со списками"), this,
                                                 &TForm1::openListsFolder);
    m_openListsFolder->setObjectName(QStringLiteral("openListsFolder"));
    m_openResultsPage = m_contextMenu->addAction(QStringLiteral("Открыть страницу результатов"), this,
                                                 &TForm1::openResultsPage);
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
        // Reported before the window is shown; the lists loaded so far are shown all the same.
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
    m_running = true;
    m_closeRequested = false;
    m_eventPacer.expire(); // the first look inside the run shows the run's controls at once
    m_progressMaximum.reset();
    try {
        m_run.run(m_lists, m_folder.path, {.matchPages = cbLog->isChecked()});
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
    for (int panel = 0; panel < StatusBar::kPanelCount; ++panel) {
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
                       QStringLiteral("Не удалось открыть %1").arg(QDir::toNativeSeparators(name)));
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

void TForm1::setPanelText(int panel, const std::string& text)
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
