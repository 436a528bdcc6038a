// The window, driven as a user drives it: clicks through QTest, message boxes read instead of shown.

#include "app/close_signals.h"
#include "app/desktop_open.h"
#include "app/message_box.h"
#include "app/tform1.h"
#include "report/letter_pages.h"
#include "tests/shown_messages.h"
#include "tests/support/cp1251.h"
#include "tests/support/slow_lists.h"
#include "tests/support/stop_bound.h"
#include "tests/support/test_files.h"

#include <QtTest>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>

#include <fstream>
#include <functional>

namespace morvane {
namespace {

// Converts each UTF-8 entry with toCp1251 and ends it with CR LF, so the file reads like a list
// saved as Windows-1251. An empty entry gives an empty line, which the window counts as an entry
// (see startShowsTheLists).
void writeList(const std::filesystem::path& path, std::initializer_list<const char*> utf8Entries)
{
    // Binary mode writes the "\r\n" pair exactly as given, with no newline translation.
    std::ofstream out(path, std::ios::binary);
    for (const char* entry : utf8Entries)
        out << toCp1251(entry) << "\r\n";
}


/// Calls `painted` each time `widget` is painted.
class PaintWatch : public QObject {
public:
    // Installs itself as an event filter on `widget`. Qt removes the filter when this object is
    // destroyed, so the watch can live on the test's stack.
    PaintWatch(QWidget* widget, std::function<void()> painted)
        : m_painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only paint events reach the callback; all others pass by untouched.
        if (event->type() == QEvent::Paint)
            m_painted();
        // Returning false lets the widget go on to paint itself as usual.
        return false;
    }

private:
    std::function<void()> m_painted;
};

// Holds the small fixture's lists. Its "expected" subfolder holds the pages a full run on them
// must produce, compared byte for byte below.
const std::filesystem::path kSmallFixture = std::filesystem::path(MORVANE_FIXTURES) / "small";

} // namespace

// QTest runs each private slot as a test, calling init before it and cleanup after it, once per
// data row where a _data slot exists. Message boxes are recorded into m_shown instead of shown,
// and desktop opening is recorded into m_opened, so no test blocks on a dialog or starts another
// program.
class WindowTest : public QObject {
    Q_OBJECT

private:
    // Filled by the handler that recordMessageBoxes installs in init. Each entry keeps the icon,
    // caption and text of one box, in the order shown.
    std::vector<ShownMessage> m_shown;
    // Each URL handed to the stubbed desktop opener, in call order.
    std::vector<QUrl> m_opened;
    // The stub opener's return value. withoutAProgramToOpenItTheFolderIsNamed sets it to false to
    // reach the window's failure message.
    bool m_openerSucceeds = true;
    // A fresh folder for each test, made in init and removed in cleanup. It is the window's work
    // folder, so lists and the "out" folder never carry over between tests.
    std::unique_ptr<TempDir> m_dir;

    // Looks up a child of the form by object name and type. findChild searches the whole tree of
    // children, not only direct ones. qFatal ends the whole test process, so a renamed or retyped
    // control stops the run at once instead of handing a null pointer to the checks.
    template <typename Widget = QWidget>
    static Widget* control(TForm1& form, const char* name)
    {
        auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    // The constructor is given the work folder and loads the lists from it. Any load error is
    // therefore already in m_shown when this returns, as several tests check right after calling
    // it.
    std::unique_ptr<TForm1> openWindow()
    {
        auto form = std::make_unique<TForm1>(WorkFolder{m_dir->path()});
        form->show();
        return form;
    }

    // Copies the fixture's list files into the test folder, leaving the fixture itself unchanged.
    void useSmallFixture()
    {
        copyListFiles(kSmallFixture, m_dir->path());
    }

    // Joins caption and text with '|' so a whole box can be compared as one string, e.g. "Поиск
    // завершен|Поиск соответствий завершен".
    std::vector<QString> shownTexts() const
    {
        std::vector<QString> texts;
        for (const ShownMessage& message : m_shown)
            texts.push_back(message.caption + u'|' + message.text);
        return texts;
    }

private Q_SLOTS:
    // Runs before every test and every data row, so each starts with no recorded messages or URLs
    // and an opener that succeeds.
    void init()
    {
        m_shown.clear();
        m_opened.clear();
        m_openerSucceeds = true;
        // The lambda captures `this`, which is why cleanup must clear it again before the test
        // object could go away.
        setDesktopOpener([this](const QUrl& url) {
            m_opened.push_back(url);
            return m_openerSucceeds;
        });
        // A new folder per test, made before the handler is installed and before any window is
        // opened.
        m_dir = std::make_unique<TempDir>();
        // From here on every message box lands in m_shown. messageBoxesUseTheWindowsTypeface
        // clears this handler to see a real box.
        recordMessageBoxes(m_shown);
    }

    // Removes both hooks, which refer to this object's members, then deletes the folder and all a
    // run wrote there.
    void cleanup()
    {
        setDesktopOpener({});
        setMessageBoxHandler({});
        m_dir.reset();
    }

    // One row per control: expected geometry, text, font pixel size, boldness and tooltip. A
    // zero-size rectangle fixes only the position.
    void controlLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("hint");

        // A null string skips the text check in controlLayout. Compared as a tooltip, it equals an
        // empty one.
        const QString none; // no text or hint of its own
        QTest::addRow("sbCancel") << "sbCancel" << QRect(400, 328, 161, 33) << "Прервать поиск" << 16 << true << none;
        QTest::addRow("sbStart") << "sbStart" << QRect(272, 328, 441, 33) << "Найти комбинации имён равные \"666\""
                                 << 13 << true
                                 << "Запуск поиска комбинаций имён, отчеств и фамилий которые дают число 666";
        QTest::addRow("Label1") << "Label1" << QRect(8, 16, 120, 13) << "Исходных фамилий:" << 11 << true << none;
        QTest::addRow("Label2") << "Label2" << QRect(248, 16, 97, 13) << "Исходных имён:" << 11 << true << none;
        QTest::addRow("Label3") << "Label3" << QRect(488, 16, 113, 13) << "Исходных отчеств:" << 11 << true << none;
        // The count labels size themselves to their text: only their place is fixed.
        QTest::addRow("lFamsCount") << "lFamsCount" << QRect(136, 16, 0, 0) << "0" << 13 << true << none;
        QTest::addRow("lNamesCount") << "lNamesCount" << QRect(352, 16, 0, 0) << "0" << 13 << true << none;
        QTest::addRow("lPatronymicCount") << "lPatronymicCount" << QRect(608, 16, 0, 0) << "0" << 13 << true << none;
        // The progress bar and list boxes carry no text of their own, so only their geometry, font
        // and hint are checked.
        QTest::addRow("ProgressBar1") << "ProgressBar1" << QRect(0, 368, 730, 12) << none << 11 << false << none;
        QTest::addRow("lbFams") << "lbFams" << QRect(8, 40, 233, 281) << none << 11 << false
                                << "Список исходных фамилий";
        QTest::addRow("lbNames") << "lbNames" << QRect(248, 40, 233, 281) << none << 11 << false
                                 << "Список исходных имён";
        QTest::addRow("lbotch") << "lbotch" << QRect(488, 40, 233, 281) << none << 11 << false
                                << "Список исходных отчеств";
        QTest::addRow("StatusBar1") << "StatusBar1" << QRect(0, 380, 730, 19) << none << 11 << false << none;
        QTest::addRow("cbLog") << "cbLog" << QRect(8, 336, 233, 17) << "Создавать списки найденых имён" << 11 << false
                               << "Создавать ли списки с именами которые = 666 ?";
    }

    // Checks every row against the live window. Text is read through the generic "text" property,
    // so one check serves buttons, labels and the check box alike.
    void controlLayout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(QString, hint);

        auto form = openWindow();
        QWidget* widget = control(*form, name.toLatin1().constData());
        // For example, the lFamsCount row has QRect(136, 16, 0, 0). Its empty size leads here, so
        // only the position (136, 16) is fixed and the size must equal the label's own size hint.
        if (geometry.size().isEmpty()) {
            QCOMPARE(widget->pos(), geometry.topLeft());
            QCOMPARE(widget->size(), widget->sizeHint());
        } else {
            QCOMPARE(widget->geometry(), geometry);
        }
        // A null text in the row means the control has no text to check.
        if (!text.isNull()) {
            QCOMPARE(widget->property("text").toString(), text);
        }
        QCOMPARE(widget->font().pixelSize(), pixelSize);
        QCOMPARE(widget->font().bold(), bold);
        // The same family is expected on every control, whatever its size or weight.
        QCOMPARE(widget->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(widget->toolTip(), hint);
    }

    // Checks colours and cursors: both buttons show the pointing hand, and the window's background
    // equals the button colour.
    void colours()
    {
        auto form = openWindow();
        QCOMPARE(control(*form, "sbStart")->palette().color(QPalette::ButtonText), QColor(0, 85, 85));
        QCOMPARE(control(*form, "sbCancel")->palette().color(QPalette::ButtonText), QColor(Qt::red));
        for (const char* count : {"lFamsCount", "lNamesCount", "lPatronymicCount"})
            QCOMPARE(control(*form, count)->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QCOMPARE(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
        QCOMPARE(control(*form, "sbStart")->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(control(*form, "sbCancel")->cursor().shape(), Qt::PointingHandCursor);
    }

    // The panels are laid out left to right, each starting where the last ended: x = 0, 250, 400
    // and 550. All are 19 high, the height of StatusBar1.
    void statusPanels()
    {
        auto form = openWindow();
        auto* bar = control<StatusBar>(*form, "StatusBar1");
        const int widths[] = {250, 150, 150, 150};
        const QString texts[] = {"Всего соответствий:", "Методом 1:", "Методом 2:", "Методом 3:"};
        int left = 0;
        // The two arrays hold four entries each, so this loop relies on kPanelCount being at most
        // four.
        for (std::size_t panel = 0; panel < StatusBar::kPanelCount; ++panel) {
            QCOMPARE(bar->panel(panel)->geometry(), QRect(left, 0, widths[panel], 19));
            QCOMPARE(bar->panelText(panel), texts[panel]);
            QCOMPARE(bar->panel(panel)->alignment(), Qt::AlignCenter);
            left += widths[panel];
        }
        // The progress bar shows no percentage text.
        QVERIFY(!control<QProgressBar>(*form, "ProgressBar1")->isTextVisible());
    }

    // Checks the top-level frame: name, title, fixed size and position, and a minimize button
    // without a maximize one.
    void windowFrame()
    {
        auto form = openWindow();
        QCOMPARE(form->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Тот кто ищет 666, тот всегда найдёт 666"));
        QCOMPARE(form->size(), QSize(730, 399));
        // Equal minimum and maximum sizes fix the window at 730 by 399.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(form->pos(), QPoint(284, 214));
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    }

    // Cancel is (400, 328, 161, 33) and start is (272, 328, 441, 33). Both share y and height, and
    // cancel's right edge 561 is within start's 713, so cancel lies wholly under start. Clicks
    // reach cancel only while start is hidden.
    void startButtonCoversCancelButton()
    {
        auto form = openWindow();
        QWidget* start = control(*form, "sbStart");
        QWidget* cancel = control(*form, "sbCancel");
        QVERIFY(start->geometry().contains(cancel->geometry()));
        // Every point of the cancel button reaches the start button while it is shown...
        for (const QPoint point : {cancel->geometry().topLeft(), cancel->geometry().center(),
                                   cancel->geometry().bottomRight()})
            QCOMPARE(form->childAt(point), start);
        // ...and the cancel button once the start button is hidden.
        start->hide();
        QCOMPARE(form->childAt(cancel->geometry().center()), cancel);
        // Neither button takes focus, so focusOrder skips both and they never steal focus from the
        // lists.
        QCOMPARE(start->focusPolicy(), Qt::NoFocus);
        QCOMPARE(cancel->focusPolicy(), Qt::NoFocus);
    }

    // Walks the focus chain from lbFams, passing over widgets that take no focus or are hidden. It
    // records four stops and expects to land back on lbFams, so exactly these four widgets take
    // part.
    void focusOrder()
    {
        auto form = openWindow();
        QCOMPARE(form->focusWidget(), control(*form, "lbFams"));
        QWidget* widget = control(*form, "lbFams");
        QStringList order;
        // Each pass records the current stop, then moves on to the next widget that takes focus
        // and is visible.
        for (int i = 0; i < 4; ++i) {
            order << widget->objectName();
            do
                widget = widget->nextInFocusChain();
            while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(form.get()));
        }
        QCOMPARE(order, (QStringList{"lbFams", "lbNames", "lbotch", "cbLog"}));
        QCOMPARE(widget, control(*form, "lbFams")); // the chain comes round again
    }

    // Three lists of 3, 4 and 5 entries. The names list's second entry is empty, and the label
    // still counts 4, so an empty line stays a row.
    void startShowsTheLists()
    {
        writeList(m_dir->path() / "fams.txt", {"Иванов", "смирнов", "Ёлкин"});
        writeList(m_dir->path() / "names.txt", {"Иван", "", "Пётр", "Анна"});
        writeList(m_dir->path() / "otch.txt", {"Ильич", "Петрович", "Ивановна", "Юрьевич", "Саввич"});
        auto form = openWindow();

        // Good lists raise no message box at all.
        QVERIFY(m_shown.empty());
        QCOMPARE(control<QLabel>(*form, "lFamsCount")->text(), QStringLiteral("3"));
        QCOMPARE(control<QLabel>(*form, "lNamesCount")->text(), QStringLiteral("4"));
        QCOMPARE(control<QLabel>(*form, "lPatronymicCount")->text(), QStringLiteral("5"));
        QAbstractItemModel* fams = control<QListView>(*form, "lbFams")->model();
        QCOMPARE(fams->rowCount(), 3);
        QCOMPARE(fams->index(2, 0).data().toString(), QStringLiteral("Ёлкин"));
        // Each row asks for a height of 13 through its size hint.
        QCOMPARE(fams->index(1, 0).data(Qt::SizeHintRole).toSize().height(), 13);
        QAbstractItemModel* names = control<QListView>(*form, "lbNames")->model();
        // The empty line is kept as an empty row, and the next entry follows it in row 2.
        QCOMPARE(names->index(1, 0).data().toString(), QString());
        QCOMPARE(names->index(2, 0).data().toString(), QStringLiteral("Пётр"));
    }

    // Writes each byte from 0x80 to 0xBF as one surname and checks the single row the window shows
    // for it.
    void everyHighByteIsShownWithoutACrash()
    {
        std::string highBytes;
        // 0xBF - 0x80 + 1 gives 64 bytes, matching the 64 characters expected below.
        for (int byte = 0x80; byte <= 0xBF; ++byte)
            highBytes += static_cast<char>(byte);
        writeListFile(m_dir->path() / "fams.txt", {highBytes});
        writeListFile(m_dir->path() / "names.txt", {});
        writeListFile(m_dir->path() / "otch.txt", {});
        auto form = openWindow();

        const QString shown = control<QListView>(*form, "lbFams")->model()->index(0, 0).data().toString();
        QCOMPARE(shown.size(), 64);
        // 0x98 - 0x80 places it at index 24 of the shown string.
        QCOMPARE(shown.at(0x98 - 0x80), QChar(QChar::ReplacementCharacter)); // the one byte with no character
        QCOMPARE(shown.count(QChar(QChar::ReplacementCharacter)), 1);
        QCOMPARE(shown.at(0xA8 - 0x80), QChar(u'Ё'));
        QCOMPARE(shown.at(0xB8 - 0x80), QChar(u'ё'));
    }

    // A 10,000,000-character entry is shown as its first 255 characters plus an ellipsis, 256 in
    // all. An entry of exactly 255 is shown whole, so 255 is the cap.
    void aLongEntryIsShownUpToWhatACombinationHolds()
    {
        writeListFile(m_dir->path() / "fams.txt", {std::string(10'000'000, 'x'), std::string(255, 'y')});
        writeListFile(m_dir->path() / "names.txt", {});
        writeListFile(m_dir->path() / "otch.txt", {});
        auto form = openWindow();
        // grab renders the window to a pixmap, which paints the list holding the huge entry right
        // away.
        form->grab(); // painting it must not stall

        QAbstractItemModel* fams = control<QListView>(*form, "lbFams")->model();
        QCOMPARE(fams->index(0, 0).data().toString(), QString(255, u'x') + u'…');
        QCOMPARE(fams->index(1, 0).data().toString(), QString(255, u'y'));
    }

    // otch.txt is never written, so only its load fails. The other two lists still load and keep
    // their counts, while the third list stays at 0 rows.
    void aMissingListIsReportedAndTheOthersKeepTheirCounts()
    {
        writeList(m_dir->path() / "fams.txt", {"Иванов", "смирнов", "Ёлкин"});
        writeList(m_dir->path() / "names.txt", {"Иван", "", "Пётр", "Анна"});
        auto form = openWindow();

        QCOMPARE(m_shown.size(), std::size_t{1});
        QCOMPARE(m_shown[0].icon, QMessageBox::Critical);
        QCOMPARE(m_shown[0].caption, QStringLiteral("Morvane"));
        // Built the same way the message text is expected to print the path.
        const QString path = QString::fromStdString((m_dir->path() / "otch.txt").string());
        QCOMPARE(m_shown[0].text, "Cannot open file \"" + path + "\". No such file or directory.");
        QCOMPARE(control<QLabel>(*form, "lFamsCount")->text(), QStringLiteral("3"));
        QCOMPARE(control<QLabel>(*form, "lNamesCount")->text(), QStringLiteral("4"));
        QCOMPARE(control<QLabel>(*form, "lPatronymicCount")->text(), QStringLiteral("0"));
        QCOMPARE(control<QListView>(*form, "lbotch")->model()->rowCount(), 0);
    }

    // The click runs the whole search, from hiding start to the closing message, before mouseClick
    // returns.
    void startRunsTheSearch()
    {
        useSmallFixture();
        auto form = openWindow();
        auto* start = control(*form, "sbStart");
        auto* lists = control(*form, "cbLog");

        // Fires at the first event processing inside the run.
        bool seenInside = false;
        // A zero timer fires only when events are processed. The click does not return until the
        // run ends, so seenInside can only be set if the run handles the window's events while it
        // works.
        QTimer::singleShot(0, form.get(), [&] {
            seenInside = true;
            QVERIFY(!lists->isEnabled());
            QVERIFY(start->isHidden());
            QVERIFY(control(*form, "sbCancel")->isVisible());
        });
        // By the time this returns, the run has finished and its closing message is already in
        // m_shown.
        QTest::mouseClick(start, Qt::LeftButton);

        QVERIFY(seenInside);
        QCOMPARE(shownTexts(), (std::vector<QString>{"Поиск завершен|Поиск соответствий завершен"}));
        QCOMPARE(m_shown[0].icon, QMessageBox::Information);
        auto* bar = control<StatusBar>(*form, "StatusBar1");
        // The small fixture gives 4 matches in all: 2 by the first method and 1 each by the second
        // and third (2 + 1 + 1 = 4).
        QCOMPARE(bar->panelText(0), QStringLiteral("Найдено соответствий: 4"));
        QCOMPARE(bar->panelText(1), QStringLiteral("Методом 1:2"));
        QCOMPARE(bar->panelText(2), QStringLiteral("Методом 2:1"));
        QCOMPARE(bar->panelText(3), QStringLiteral("Методом 3:1"));
        auto* progress = control<QProgressBar>(*form, "ProgressBar1");
        // A full run leaves the bar at its maximum.
        QCOMPARE(progress->value(), progress->maximum());
        QVERIFY(lists->isEnabled());
        QVERIFY(start->isVisible());

        // The summary, the three list pages and four letter pages are compared byte for byte with
        // the fixture's expected copies.
        for (const char* page : {"index.html", "fams.htm", "names.htm", "surs.htm", "fam_nam_sur_32.html",
                                 "fam_nam_sur_60.html", "fam_nam_sur_200.html", "fam_nam_sur_209.html"})
            QVERIFY2(readFile(m_dir->path() / "out" / page) == readFile(kSmallFixture / "expected" / page), page);
        // These three pages only need to exist as regular files; their contents are not compared.
        for (const char* page : {"v1_d.htm", "v2_d.htm", "v3_d.htm"})
            QVERIFY2(std::filesystem::is_regular_file(m_dir->path() / "out" / page), page);
    }

    // Each row saves the fixture's lists in another encoding, optionally with a byte-order mark,
    // and expects the same entries and pages.
    void theFixtureInAnyEncodingGivesTheSamePages_data()
    {
        QTest::addColumn<QString>("savedAs");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("Windows-1251") << QStringLiteral("WINDOWS-1251") << QByteArray();
        QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << QByteArray();
        QTest::newRow("UTF-8 with a byte-order mark") << QStringLiteral("UTF-8") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("KOI8-R") << QStringLiteral("KOI8-R") << QByteArray();
        QTest::newRow("CP866") << QStringLiteral("CP866") << QByteArray();
        QTest::newRow("UTF-16 LE with a byte-order mark, as Notepad saves it")
            << QStringLiteral("UTF-16LE") << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16 BE with a byte-order mark") << QStringLiteral("UTF-16BE") << QByteArray("\xFE\xFF");
        // This row has no mark, so the encoding must be told apart from the content alone.
        QTest::newRow("UTF-16 LE without one") << QStringLiteral("UTF-16LE") << QByteArray();
    }

    // Every row must load without a message, read the same entries, and produce exactly the
    // fixture's expected pages.
    void theFixtureInAnyEncodingGivesTheSamePages()
    {
        QFETCH(QString, savedAs);
        QFETCH(QByteArray, mark);
        for (const char* list : {"fams.txt", "names.txt", "otch.txt"}) {
            // As called here, the target encoding comes first and the source second. The fixture
            // lists are read as Windows-1251.
            const std::string text = convertText(savedAs.toLatin1().constData(), "WINDOWS-1251", readFile(kSmallFixture / list));
            writeFile(m_dir->path() / list, mark.toStdString() + text);
        }
        auto form = openWindow();
        QVERIFY(m_shown.empty());
        // Row 0 of the surnames and row 2 of the patronymics confirm that the text was decoded and
        // not just read as bytes.
        QCOMPARE(control<QListView>(*form, "lbFams")->model()->index(0, 0).data().toString(), QStringLiteral("Иванов"));
        QCOMPARE(control<QListView>(*form, "lbotch")->model()->index(2, 0).data().toString(),
                 QStringLiteral("Константинович"));
        QTest::mouseClick(control(*form, "sbStart"), Qt::LeftButton);

        auto* bar = control<StatusBar>(*form, "StatusBar1");
        QCOMPARE(bar->panelText(0), QStringLiteral("Найдено соответствий: 4"));
        QCOMPARE(bar->panelText(1), QStringLiteral("Методом 1:2"));
        QCOMPARE(bar->panelText(2), QStringLiteral("Методом 2:1"));
        QCOMPARE(bar->panelText(3), QStringLiteral("Методом 3:1"));
        // Compares every page in the expected folder, not a chosen few.
        for (const std::string& page : fileNames(kSmallFixture / "expected"))
            QVERIFY2(readFile(m_dir->path() / "out" / page) == readFile(kSmallFixture / "expected" / page), page.c_str());
    }

    void aListThatIsUtf8ButForOneSequenceIsReportedWithFileLineAndBytes()
    {
        writeFile(m_dir->path() / "fams.txt", "Иванов\r\nПетров\r\n");
        writeFile(m_dir->path() / "names.txt", "Иван\r\nП\xC0\x80тр\r\nНиколай\r\n");
        writeFile(m_dir->path() / "otch.txt", "Павлович\r\n");
        auto form = openWindow();

        QCOMPARE(m_shown.size(), std::size_t{1});
        QCOMPARE(m_shown[0].icon, QMessageBox::Critical);
        const QString path = QString::fromStdString((m_dir->path() / "names.txt").string());
        QCOMPARE(m_shown[0].text, "Cannot read file \"" + path
                                      + QStringLiteral("\" as UTF-8: line 2 holds the bytes 0xC0 0x80, which are not UTF-8 "
                                                       "(the rest of the file is UTF-8)"));
        // The whole list is dropped, not just its faulty line.
        QCOMPARE(control<QListView>(*form, "lbNames")->model()->rowCount(), 0);
    }

    void anUnconvertibleCharacterIsReportedWithFileLineAndCharacter()
    {
        writeFile(m_dir->path() / "fams.txt", "Иванов\r\n");
        writeFile(m_dir->path() / "names.txt", "Иван\r\nПётр\r\nЏǯорђе\r\n");
        writeFile(m_dir->path() / "otch.txt", "Павлович\r\n");
        auto form = openWindow();

        QCOMPARE(m_shown.size(), std::size_t{1});
        QCOMPARE(m_shown[0].icon, QMessageBox::Critical);
        const QString path = QString::fromStdString((m_dir->path() / "names.txt").string());
        QCOMPARE(m_shown[0].text, "Cannot read file \"" + path
                                      + QStringLiteral("\" as UTF-8: line 3 holds \"ǯ\" (U+01EF), which has no Windows-1251 form."));
        QCOMPARE(control<QLabel>(*form, "lFamsCount")->text(), QStringLiteral("1"));
        QCOMPARE(control<QListView>(*form, "lbFams")->model()->rowCount(), 1);
        QCOMPARE(control<QListView>(*form, "lbNames")->model()->rowCount(), 0);
        // Loading never creates the output folder, and with a failed list no run starts.
        QVERIFY(!std::filesystem::exists(m_dir->path() / "out"));
    }

    // For each slow shape there are four rows: cancel clicked or window closed, each either at the
    // first look or once the bar has moved. Three shapes would give 12 rows.
    void stoppingALongRun_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("byClosing");
        QTest::addColumn<bool>("onceTheBarMoves");
        const std::vector<SlowShape> shapes = slowShapes();
        for (std::size_t shape = 0; shape < shapes.size(); ++shape) {
            for (const bool onceTheBarMoves : {false, true}) {
                const char* when = onceTheBarMoves ? "once the bar moves" : "at the first look";
                QTest::addRow("%s, cancel clicked %s", shapes[shape].name, when)
                    << static_cast<int>(shape) << false << onceTheBarMoves;
                QTest::addRow("%s, window closed %s", shapes[shape].name, when)
                    << static_cast<int>(shape) << true << onceTheBarMoves;
            }
        }
    }

    // Starts a long run inside the application's event loop, stops it by cancel or by close, and
    // checks how fast it stopped and what it left behind.
    void stoppingALongRun()
    {
        QFETCH(int, shape);
        QFETCH(bool, byClosing);
        QFETCH(bool, onceTheBarMoves);
        const SlowShape slow = slowShapes()[static_cast<std::size_t>(shape)];
        writeSlowLists(m_dir->path(), slow);
        auto form = openWindow();
        // Shapes marked listsOff run with the lists check box cleared.
        control<QCheckBox>(*form, "cbLog")->setChecked(!slow.listsOff);
        auto* progress = control<QProgressBar>(*form, "ProgressBar1");

        // Started at the stop request and read when the click returns, so it measures how long the
        // run takes to stop.
        QElapsedTimer sinceStop;
        // Closing ends in the window's close handling; cancel is clicked where start normally
        // sits, since start is hidden during the run.
        const auto stop = [&] {
            sinceStop.start();
            if (byClosing)
                form->close();
            else
                QTest::mouseClick(control(*form, "sbCancel"), Qt::LeftButton);
        };
        // Looks at each handling of the window's events in the run until the bar has left 0,
        // so that the stop comes in the middle of the search rather than before it.
        std::function<void()> stopWhenDue;
        // When onceTheBarMoves is set, it requeues itself on each event pass until the bar leaves
        // 0; otherwise it stops on the first pass. It is a std::function declared before its body
        // so the lambda can name itself.
        stopWhenDue = [&] {
            if (onceTheBarMoves && progress->value() == 0)
                QTimer::singleShot(0, form.get(), stopWhenDue);
            else
                stop();
        };
        // The start is clicked inside the application's event loop, as in the program, where
        // closing the last window ends the loop and with it the process.
        constexpr int kStillOpen = 2;
        // 2 marks a return with the window still open, and 3 marks the 60 s guard firing. Both
        // differ from the 0 that closing the last window gives.
        constexpr int kLoopKept = 3;
        // Stays -1 if the stop never ran, which the check on sinceStop catches first.
        qint64 msToStop = -1;
        // The click happens from inside exec, as in the program, so closing the last window can
        // end the loop here.
        QTimer::singleShot(0, form.get(), [&] {
            // Fires at the window's first handling of its events in the run: a fast machine
            // may finish the dense lists in well under a second.
            QTimer::singleShot(0, form.get(), stopWhenDue);
            QTest::mouseClick(control(*form, "sbStart"), Qt::LeftButton);
            // Read right after the run returns, so it covers stop request to return.
            msToStop = sinceStop.isValid() ? sinceStop.elapsed() : -1;
            // A cancel leaves the window open and the loop running, so the loop is ended with
            // kStillOpen. A close ends it on its own with 0.
            if (!byClosing)
                QApplication::exit(kStillOpen);
        });
        // The guard ends a loop that is still running after 60000 ms, so a run that never stops
        // fails instead of hanging.
        QTimer::singleShot(60000, form.get(), [] { QApplication::exit(kLoopKept); });
        const int loopEnd = QApplication::exec();

        QVERIFY2(sinceStop.isValid(), "the window handled its events during the run");
        // kStopBound gives the allowed time in milliseconds.
        QVERIFY2(msToStop < kStopBound.count(), qPrintable(QString::number(msToStop) + " ms to stop"));
        // A bar below its maximum shows the stop came before the last surname.
        QVERIFY2(progress->value() < progress->maximum(), "stopped before the last surname");
        const std::string index = readFile(m_dir->path() / "out" / "index.html");
        // Even a stopped run closes its summary page.
        QVERIFY2(index.ends_with("</body></html>\r\n"), "the summary is written after a stop");
        if (byClosing) {
            QVERIFY2(m_shown.empty(), "no closing message for a window that is closing");
            QVERIFY2(!form->isVisible(), "the window closes once the run has stopped");
            QVERIFY2(loopEnd == 0, "closing the window ends the program");
        } else {
            QCOMPARE(shownTexts(), (std::vector<QString>{"Поиск завершен|Поиск соответствий завершен"}));
            QVERIFY(form->isVisible());
            QCOMPARE(loopEnd, kStillOpen);
        }
    }

    // The first painting after the click comes before the run has done any of its work: the
    // window shows what a second click of a double click would hit.
    void theClickShowsBeforeAnyWork()
    {
        // This shape is searched with the lists check box cleared, as set below.
        const SlowShape slow = slowCountingShape();
        writeSlowLists(m_dir->path(), slow);
        auto form = openWindow();
        // Waits until the window is on screen, so paint events really happen during the run.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        control<QCheckBox>(*form, "cbLog")->setChecked(false);
        QWidget* cancel = control(*form, "sbCancel");
        QWidget* start = control(*form, "sbStart");
        QWidget* lists = control(*form, "cbLog");
        bool painted = false;
        bool startHidden = false;
        bool listsDisabled = false;
        // Starts as true, so a run that never paints cancel cannot pass the later check.
        bool outBegun = true;
        // Only the first paint of the cancel button records state. It then queues a cancel click
        // for the next event pass rather than clicking from inside the paint event.
        PaintWatch watch(cancel, [&] {
            if (painted)
                return;
            painted = true;
            startHidden = start->isHidden();
            listsDisabled = !lists->isEnabled();
            // A missing "out" folder at first paint shows the window was painted before the run
            // touched its folder.
            outBegun = std::filesystem::exists(m_dir->path() / "out");
            QTimer::singleShot(0, form.get(), [&] { QTest::mouseClick(cancel, Qt::LeftButton); });
        });
        QTest::mouseClick(start, Qt::LeftButton);

        QVERIFY2(painted, "the cancel button was painted during the run");
        QVERIFY(startHidden);
        QVERIFY(listsDisabled);
        QVERIFY2(!outBegun, "painted before the run touched its folder, let alone built its engine");
        QCOMPARE(shownTexts(), (std::vector<QString>{"Поиск завершен|Поиск соответствий завершен"}));
        QVERIFY(readFile(m_dir->path() / "out" / "index.html").ends_with("</body></html>\r\n"));
    }

    // Five ways to break a list after a good run. The fault numbers pick the cases in the switch
    // below.
    void theStartButtonRunsNothingAfterALoadError_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addRow("names.txt missing") << 0;
        QTest::addRow("names.txt a FIFO") << 1;
        QTest::addRow("names.txt a folder") << 2;
        QTest::addRow("names.txt unconvertible") << 3;
        QTest::addRow("otch.txt UTF-16 but for a lone surrogate") << 4;
    }

    // A first window runs the search and fills "out". A list is then broken and a new window
    // opened: its load error shows once, clicking start shows the same error again, and "out" is
    // left byte for byte as it was.
    void theStartButtonRunsNothingAfterALoadError()
    {
        QFETCH(int, fault);
        useSmallFixture();
        {
            auto earlier = openWindow();
            QTest::mouseClick(control(*earlier, "sbStart"), Qt::LeftButton);
        }
        const std::filesystem::path out = m_dir->path() / "out";
        std::map<std::string, std::string> pages;
        for (const std::string& name : fileNames(out))
            pages[name] = readFile(out / name);
        QVERIFY(pages.contains("fam_nam_sur_200.html"));
        // Drops the first run's closing message, so the load error is entry 0.
        m_shown.clear();

        const std::filesystem::path names = m_dir->path() / "names.txt";
        switch (fault) {
        case 0:
            std::filesystem::remove(names);
            break;
        case 1:
            std::filesystem::remove(names);
            // A named pipe with mode 0644 takes the list's place, made only after the file is
            // removed.
            QCOMPARE(mkfifo(names.c_str(), 0644), 0);
            break;
        case 2:
            std::filesystem::remove(names);
            std::filesystem::create_directory(names);
            break;
        case 3:
            writeFile(names, "Иван\r\nЏǯорђе\r\n");
            break;
        case 4:
            // A UTF-16 LE list with its mark and two good lines. The two bytes between them form
            // the unit the row name calls a lone surrogate, and std::string(…, 2) keeps the NUL
            // byte that a plain literal would end at.
            writeFile(m_dir->path() / "otch.txt", "\xFF\xFE" + convertText("UTF-16LE", "UTF-8", "Павлович\r\n")
                                                      + std::string("\x00\xD8", 2)
                                                      + convertText("UTF-16LE", "UTF-8", "Ильич\r\n"));
            break;
        }
        auto form = openWindow();
        QCOMPARE(m_shown.size(), std::size_t{1});
        // Copied, since m_shown grows with the next message.
        const ShownMessage loadError = m_shown[0];
        QCOMPARE(loadError.icon, QMessageBox::Critical);

        QTest::mouseClick(control(*form, "sbStart"), Qt::LeftButton);
        // The click shows the stored load error again instead of starting a run.
        QCOMPARE(m_shown.size(), std::size_t{2});
        QCOMPARE(m_shown[1].icon, QMessageBox::Critical);
        QCOMPARE(m_shown[1].caption, loadError.caption);
        QCOMPARE(m_shown[1].text, loadError.text);
        std::map<std::string, std::string> after;
        for (const std::string& name : fileNames(out))
            after[name] = readFile(out / name);
        // The maps compare both file names and contents, so any page written, removed or changed
        // fails.
        QVERIFY2(after == pages, "the last results are left as they were");
        QVERIFY(control(*form, "sbStart")->isVisible());
        // The first panel still has its initial text, so no run began.
        QCOMPARE(control<StatusBar>(*form, "StatusBar1")->panelText(0), QStringLiteral("Всего соответствий:"));
    }

    // Limits the process's file size to 1 << 20, that is 1,048,576 bytes, for the length of one
    // run. Writing the dense letter page past it fails with "File too large".
    void aWriteErrorPastTheFileSizeLimitIsReported()
    {
        writeDenseMatchLists(m_dir->path());
        auto form = openWindow();
        closeOnSignals(*form);
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Kept so the original limit can be put back.
        const rlimit unlimited = limit;
        limit.rlim_cur = 1 << 20;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        QTest::mouseClick(control(*form, "sbStart"), Qt::LeftButton);
        // Restored before any check, since a failing QCOMPARE returns at once and would otherwise
        // leave the limit on the rest of the tests.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &unlimited), 0);

        QCOMPARE(m_shown.size(), std::size_t{1});
        QCOMPARE(m_shown[0].icon, QMessageBox::Critical);
        // The dense letter's page is the file that crosses the limit.
        const QString page = QString::fromStdString((m_dir->path() / "out" / letterFileName(kDenseMatchLetter)).string());
        QCOMPARE(m_shown[0].text, "Cannot write file \"" + page + "\". File too large.");
        // The summary is still written and ends with a line end.
        QVERIFY(readFile(m_dir->path() / "out" / "index.html").ends_with("\r\n"));
        QVERIFY2(control(*form, "sbStart")->isVisible(), "the window is idle again");
        QVERIFY(control(*form, "cbLog")->isEnabled());
    }

    // Once the run is writing the dense letter page, the process sends itself SIGTERM. The window
    // must stop the run, close quietly, and let the loop end with 0.
    void sigtermClosesTheWindowOnceTheRunHasStopped()
    {
        writeDenseMatchLists(m_dir->path());
        auto form = openWindow();
        closeOnSignals(*form);
        const std::filesystem::path page = m_dir->path() / "out" / letterFileName(kDenseMatchLetter);
        // Sent once the run is writing matches, looked for at each handling of the window's events.
        std::function<void()> once;
        // Requeues itself each event pass until the page exists, then sends the signal.
        once = [&] {
            if (!std::filesystem::exists(page))
                QTimer::singleShot(0, form.get(), once);
            else
                ::kill(::getpid(), SIGTERM);
        };
        // Exit code of the 60 s guard, kept apart from the 0 expected when the window closes.
        constexpr int kLoopKept = 3;
        QTimer::singleShot(0, form.get(), [&] {
            QTimer::singleShot(0, form.get(), once);
            QTest::mouseClick(control(*form, "sbStart"), Qt::LeftButton);
        });
        QTimer::singleShot(60000, form.get(), [] { QApplication::exit(kLoopKept); });
        const int loopEnd = QApplication::exec();
        // Puts back the default handling of both signals after this test.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);

        QCOMPARE(loopEnd, 0);
        // closingSignal reports which signal led to the close.
        QCOMPARE(closingSignal(), SIGTERM);
        QVERIFY2(!form->isVisible(), "the window closed");
        QVERIFY2(m_shown.empty(), "no closing message for a window that is closing");
        auto* progress = control<QProgressBar>(*form, "ProgressBar1");
        // The run stopped early instead of going on to the last surname.
        QVERIFY2(progress->value() < progress->maximum(), "stopped before the last surname");
        QVERIFY2(readFile(m_dir->path() / "out" / "index.html").ends_with("</body></html>\r\n"), "the summary is written");
        // The page being written when the signal came is closed as well.
        QVERIFY(readFile(page).ends_with("</body></html>\r\n"));
    }

    // A regular file named "out" stands where the run needs its folder, so creating the folder
    // fails.
    void aFileErrorDuringTheRunIsReported()
    {
        useSmallFixture();
        std::ofstream(m_dir->path() / "out") << "a file where the folder should be";
        auto form = openWindow();
        QTest::mouseClick(control(*form, "sbStart"), Qt::LeftButton);

        QCOMPARE(m_shown.size(), std::size_t{1});
        QCOMPARE(m_shown[0].icon, QMessageBox::Critical);
        QCOMPARE(m_shown[0].caption, QStringLiteral("Morvane"));
        QVERIFY(m_shown[0].text.startsWith(QStringLiteral("Cannot create folder")));
        QVERIFY(control(*form, "sbStart")->isVisible());
        QVERIFY(control(*form, "cbLog")->isEnabled());
    }

    // One run per folder, whichever of the window and morvane-cli starts first.
    void aCommandLineRunKeepsTheWindowsRunOut()
    {
        // A shell script starts morvane-cli on the same folder in the background, saves its pid to
        // cli-pid, waits for it, and writes its exit status to cli-ended.
        writeDenseMatchLists(m_dir->path());
        const std::filesystem::path out = m_dir->path() / "out";
        const std::filesystem::path ended = m_dir->path() / "cli-ended";
        // MORVANE_CLI joins the string literals next to it at compile time; the rest is joined as
        // std::string.
        const std::string script = "'" MORVANE_CLI "' --dir '" + m_dir->path().string() + "' >/dev/null 2>&1 & echo $! >'"
                                   + (m_dir->path() / "cli-pid").string() + "'; wait $!; echo $? >'" + ended.string() + "'";
        writeFile(m_dir->path() / "cli-run.sh", script);
        // The trailing '&' puts the script in the background, so system returns 0 at once while
        // the command-line run goes on.
        QCOMPARE(std::system(("sh '" + (m_dir->path() / "cli-run.sh").string() + "' &").c_str()), 0);
        // Its index is in place once it holds the lock; it is paused then, so that it still holds
        // the folder when the window tries, however fast it is.
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(out / "index.html") && !readFile(m_dir->path() / "cli-pid").empty(),
                                 30000);
        // Expands in the shell to the pid saved by the script.
        const std::string cliPid = "$(cat '" + (m_dir->path() / "cli-pid").string() + "')";
        // Pauses the command-line run while it still holds the folder.
        QCOMPARE(std::system(("kill -STOP " + cliPid).c_str()), 0);
        const std::string cliIndex = readFile(out / "index.html");

        auto form = openWindow();
        QTest::mouseClick(control(*form, "sbStart"), Qt::LeftButton);
        // The window's run is refused with one message naming the "out" folder.
        QCOMPARE(shownTexts(), (std::vector<QString>{"Morvane|Another run is writing " + QString::fromStdString(out.string()) + u'.'}));
        QCOMPARE(m_shown[0].icon, QMessageBox::Critical);
        QVERIFY(control(*form, "sbStart")->isVisible());
        // The command-line run's index is unchanged, so the window wrote nothing.
        QCOMPARE(readFile(out / "index.html"), cliIndex);

        // SIGTERM is sent first and SIGCONT after, so the paused process receives the pending
        // signal as soon as it resumes.
        QCOMPARE(std::system(("kill -TERM " + cliPid + "; kill -CONT " + cliPid).c_str()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(ended), 30000);
        // 143 is 128 + 15, the shell's status for a child ended by SIGTERM, which is signal 15.
        QTRY_COMPARE(readFile(ended), std::string("143\n"));
        // Even when ended by SIGTERM, the command-line run leaves a completed index.
        QVERIFY(readFile(out / "index.html").ends_with("</body></html>\r\n"));
    }

    // The reverse order: the window's run holds the folder, and a command-line run started during
    // it must be refused.
    void theWindowsRunKeepsACommandLineRunOut()
    {
        writeDenseMatchLists(m_dir->path());
        const std::filesystem::path out = m_dir->path() / "out";
        const std::filesystem::path err = m_dir->path() / "cli-err";
        auto form = openWindow();
        int cliStatus = -1;
        // Looks at each handling of the window's events in the run until the run has a letter
        // page, then runs morvane-cli on the same folder and cancels.
        std::function<void()> once;
        once = [&] {
            if (!std::filesystem::exists(out / letterFileName(kDenseMatchLetter))) {
                QTimer::singleShot(0, form.get(), once);
                return;
            }
            // --no-lists is passed, and stderr goes to a file so the refusal text can be compared.
            const std::string command = "'" MORVANE_CLI "' --dir '" + m_dir->path().string() + "' --no-lists >/dev/null 2>'"
                                        + err.string() + "'";
            // system blocks until morvane-cli exits, all while the window's run is in progress.
            const int raw = std::system(command.c_str());
            // A run ended by a signal gives -1, which the check for 1 rejects.
            cliStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            QTest::mouseClick(control(*form, "sbCancel"), Qt::LeftButton);
        };
        QTimer::singleShot(0, form.get(), once);
        QTest::mouseClick(control(*form, "sbStart"), Qt::LeftButton);

        QCOMPARE(cliStatus, 1);
        // The refusal names the same folder as the window's message does.
        QCOMPARE(readFile(err), "morvane-cli: Another run is writing " + out.string() + "\n");
        QCOMPARE(shownTexts(), (std::vector<QString>{"Поиск завершен|Поиск соответствий завершен"}));
        // The refused run removed none of the window's pages.
        QVERIFY2(std::filesystem::exists(out / letterFileName(kDenseMatchLetter)), "the refused run deleted nothing");
        QVERIFY(readFile(out / "index.html").ends_with("</body></html>\r\n"));
    }

    /// Opens the window's context menu as `reason` does and returns it, shown.
    static QMenu* openContextMenu(TForm1& form, QContextMenuEvent::Reason reason)
    {
        // The right button on the window's face; the menu key goes to the widget with the focus.
        QWidget* receiver = reason == QContextMenuEvent::Mouse ? static_cast<QWidget*>(&form) : form.focusWidget();
        // The mouse point lies on the window's own face, not on a child. The keyboard point is
        // relative to the focus widget.
        const QPoint point = reason == QContextMenuEvent::Mouse ? QPoint(256, 345) : QPoint(10, 10);
        // The global position is mapped from the receiver, so it matches the local point.
        QContextMenuEvent event(reason, point, receiver->mapToGlobal(point));
        QApplication::sendEvent(receiver, &event);
        // The menu is found by its object name, and null is returned when the event did not show
        // it.
        auto* menu = control<QMenu>(form, "contextMenu");
        return menu->isVisible() ? menu : nullptr;
    }

    // The right button and the menu key must open the same menu.
    void contextMenuOpensTheListsFolder_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addRow("right button") << int(QContextMenuEvent::Mouse);
        QTest::addRow("menu key") << int(QContextMenuEvent::Keyboard);
    }

    // Checks the menu's two actions, that the results action is off before any run, and that the
    // lists action opens the work folder as a local file URL.
    void contextMenuOpensTheListsFolder()
    {
        QFETCH(int, reason);
        useSmallFixture();
        auto form = openWindow();
        QMenu* menu = openContextMenu(*form, QContextMenuEvent::Reason(reason));
        QVERIFY(menu);
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{"Открыть папку со списками", "Открыть страницу результатов"}));
        // No run has written a page yet.
        QVERIFY(!control<QAction>(*form, "openResultsPage")->isEnabled());
        // Closed before the action is triggered, so no popup is left open.
        menu->close();

        // Triggered directly rather than clicked through the menu.
        control<QAction>(*form, "openListsFolder")->trigger();
        QCOMPARE(m_opened, (std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(m_dir->path().string()))}));
        QVERIFY(m_shown.empty());
    }

    // After a run the results action is enabled and opens out/index.html.
    void contextMenuOpensTheResultsPageOnceARunHasWrittenIt()
    {
        useSmallFixture();
        auto form = openWindow();
        QTest::mouseClick(control(*form, "sbStart"), Qt::LeftButton);
        QMenu* menu = openContextMenu(*form, QContextMenuEvent::Mouse);
        QVERIFY(menu);
        // The run has written its page, so the action is now enabled.
        QVERIFY(control<QAction>(*form, "openResultsPage")->isEnabled());
        menu->close();

        control<QAction>(*form, "openResultsPage")->trigger();
        const QString page = QString::fromStdString((m_dir->path() / "out" / "index.html").string());
        QCOMPARE(m_opened, (std::vector<QUrl>{QUrl::fromLocalFile(page)}));
    }

    // The opener reports failure, and the window answers with a warning naming the folder.
    void withoutAProgramToOpenItTheFolderIsNamed()
    {
        m_openerSucceeds = false;
        auto form = openWindow();
        // No lists were written, so opening the window recorded load errors; those are cleared
        // first.
        m_shown.clear(); // the missing lists
        control<QAction>(*form, "openListsFolder")->trigger();
        // The opener was still called once before the warning.
        QCOMPARE(m_opened.size(), 1u);
        QCOMPARE(shownTexts(),
                 (std::vector<QString>{"Morvane|Не удалось открыть " + QString::fromStdString(m_dir->path().string())}));
        QCOMPARE(m_shown[0].icon, QMessageBox::Warning);
    }

    // Shows a real box: with the handler cleared, showMessageBox opens a modal box. A zero timer
    // reads its label's font from inside the box's loop, then closes it.
    void messageBoxesUseTheWindowsTypeface()
    {
        useSmallFixture();
        auto form = openWindow();
        setMessageBoxHandler({});
        std::optional<QFontInfo> shown;
        // With no context object given, the timer fires at the next event processing, which
        // happens inside the box's own loop.
        QTimer::singleShot(0, [&shown] {
            QWidget* box = QApplication::activeModalWidget();
            // With no modal widget there is nothing to read, so `shown` stays empty and the check
            // below fails.
            if (!box)
                return;
            // Looked up by the object name QMessageBox gives its text label.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                shown = QFontInfo(label->font());
            box->close();
        });
        showMessageBox(form.get(), QMessageBox::Information, QStringLiteral("Поиск завершен"),
                       QStringLiteral("Поиск соответствий завершен"));

        QVERIFY2(shown, "no message box was shown");
        // QFontInfo gives the font actually matched, so what is drawn is compared, not what was
        // asked for.
        const QFontInfo window(form->font());
        QCOMPARE(shown->family(), window.family());
        QCOMPARE(shown->pixelSize(), window.pixelSize());
    }
};

} // namespace morvane

// Widgets need a QApplication before any window is made.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Set before any test runs; several tests compare message captions to this same word.
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    morvane::WindowTest test;
    // qExec runs every private slot with its data rows, passing the command-line arguments so
    // single tests or rows can be chosen.
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
