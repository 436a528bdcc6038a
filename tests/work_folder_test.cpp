// Where the window keeps its lists and pages: beside the program when it may, else in the user's
// data folder filled in from the installed samples, down to a run of the installed window.

#include "app/message_box.h"
#include "app/tform1.h"
#include "desktop/work_folder.h"
#include "lists/list_loading.h"
#include "tests/shown_messages.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/test_files.h"

#include <QtTest>

namespace morvane {

namespace {

// Both paths come from build definitions. kSamples is what every FakeInstall copies and what the
// copied samples are compared against; kInstalled is the prefix of the installed tree that the
// last test runs.
const std::filesystem::path kSamples = MORVANE_SAMPLES;
const std::filesystem::path kInstalled = MORVANE_TEST_PREFIX;

/// An installation of its own: prefix/bin for the program, the samples in prefix/share/morvane/samples.
struct FakeInstall {
    std::filesystem::path bin;
    std::filesystem::path samples;

    // With withSamples false the samples folder is never created, so the installation has none to
    // offer. bin is always created so that list files can be written into it.
    explicit FakeInstall(const std::filesystem::path& prefix, bool withSamples = true)
        : bin(prefix / "bin")
        , samples(prefix / "share" / "morvane" / "samples")
    {
        std::filesystem::create_directories(bin);
        if (withSamples) {
            std::filesystem::create_directories(samples);
            copyListFiles(kSamples, samples);
        }
    }
};

} // namespace

class WorkFolderTest : public QObject {
    Q_OBJECT

private:
    // Each test function gets a fresh TempDir, and resetting it in cleanup removes that test's
    // fake installation and home.
    std::unique_ptr<TempDir> m_scratch;
    std::filesystem::path m_home;
    std::vector<ShownMessage> m_shown;

    // This is the data folder expected when HOME is set and XDG_DATA_HOME is not, as init
    // arranges.
    std::filesystem::path dataFolder() const { return m_home / ".local" / "share" / "morvane"; }

private Q_SLOTS:
    void init()
    {
        m_scratch = std::make_unique<TempDir>();
        m_home = m_scratch->path() / "home";
        std::filesystem::create_directories(m_home);
        // HOME points into the scratch folder and XDG_DATA_HOME is removed, so a data folder
        // always lands under m_home unless a row sets XDG_DATA_HOME again.
        qputenv("HOME", QByteArray::fromStdString(m_home.string()));
        qunsetenv("XDG_DATA_HOME");
        m_shown.clear();
        // Message boxes are recorded into m_shown instead of being shown, so tests can count and
        // read them without a click.
        recordMessageBoxes(m_shown);
    }

    void cleanup()
    {
        // The recording handler is removed before the scratch folder goes.
        setMessageBoxHandler({});
        m_scratch.reset();
    }

    void choice_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<bool>("samples");
        QTest::addColumn<bool>("xdgDataHome");
        QTest::addColumn<QString>("expected");

        const QStringList none;
        // The rows trace the rule. A writable program folder is kept when it holds lists or when
        // there are no samples to fall back on. A read-only one is kept only when it holds a list,
        // and one is enough, as the otch.txt row shows. Otherwise the data folder is used, placed
        // under XDG_DATA_HOME when that is set.
        const QStringList all{"fams.txt", "names.txt", "otch.txt"};
        QTest::addRow("writable, no lists, no samples") << true << none << false << false << "program";
        QTest::addRow("writable, lists") << true << all << true << false << "program";
        QTest::addRow("writable, no lists, samples") << true << none << true << false << "home";
        QTest::addRow("read-only, lists") << false << all << true << false << "program";
        QTest::addRow("read-only, one list") << false << QStringList{"otch.txt"} << true << false << "program";
        QTest::addRow("read-only, no lists") << false << none << true << false << "home";
        QTest::addRow("read-only, no lists, no samples") << false << none << false << false << "home";
        QTest::addRow("read-only, no lists, XDG_DATA_HOME") << false << none << true << true << "xdg";
    }

    void choice()
    {
        QFETCH(bool, writable);
        QFETCH(QStringList, lists);
        QFETCH(bool, samples);
        QFETCH(bool, xdgDataHome);
        QFETCH(QString, expected);

        // The lists are one-line files written straight into bin, so the program folder holds
        // exactly the lists the row names.
        const FakeInstall install(m_scratch->path() / "prefix", samples);
        for (const QString& list : lists)
            writeListFile(install.bin / list.toStdString(), {"x"});
        const std::filesystem::path xdg = m_scratch->path() / "xdg";
        if (xdgDataHome)
            qputenv("XDG_DATA_HOME", QByteArray::fromStdString(xdg.string()));
        // The optional keeps bin read-only until the end of the function, through
        // chooseWorkFolder.
        std::optional<ReadOnlyFolder> readOnly;
        if (!writable) {
            readOnly.emplace(install.bin);
            if (!readOnly->readOnly())
                QSKIP("no folder can be made read-only to this process");
        }

        const WorkFolder folder = chooseWorkFolder(install.bin);
        // A program-folder choice carries no samples path. A data-folder choice carries the
        // installation's samples for prepareWorkFolder to copy from.
        if (expected == u"program") {
            QCOMPARE(folder.path, install.bin);
            QVERIFY(folder.samples.empty());
        } else {
            QCOMPARE(folder.path, (expected == u"xdg" ? xdg : m_home / ".local" / "share") / "morvane");
            QCOMPARE(folder.samples, install.samples);
        }
    }

    void theSamplesFillInWhatIsMissingAndReplaceNothing()
    {
        const FakeInstall install(m_scratch->path() / "prefix");
        // names.txt is already the user's and must survive unchanged. The sample fams.txt is made
        // owner-read-only to see whether its copy inherits that.
        std::filesystem::create_directories(dataFolder());
        writeListFile(dataFolder() / "names.txt", {"my own"});
        std::filesystem::permissions(install.samples / "fams.txt", std::filesystem::perms::owner_read,
                                     std::filesystem::perm_options::replace);

        prepareWorkFolder({dataFolder(), install.samples});

        // The file reads back with CR LF, as writeListFile wrote it, which shows nothing overwrote
        // it.
        QCOMPARE(readFile(dataFolder() / "names.txt"), std::string("my own\r\n"));
        QVERIFY(readFile(dataFolder() / "fams.txt") == readFile(kSamples / "fams.txt"));
        QVERIFY(readFile(dataFolder() / "otch.txt") == readFile(kSamples / "otch.txt"));
        const auto copied = std::filesystem::status(dataFolder() / "fams.txt").permissions();
        QVERIFY2((copied & std::filesystem::perms::owner_write) != std::filesystem::perms::none,
                 "a copied sample is the user's to edit");
    }

    void aFolderThatCannotBeMadeIsReportedWithItsPath()
    {
        const FakeInstall install(m_scratch->path() / "prefix");
        // A plain file stands at .local, where a parent of the data folder must be, so the folder
        // cannot be created.
        writeFile(m_home / ".local", "a file where the folder should be");

        // Building the window reports the failure: exactly one critical box with the program's
        // caption and the full path. The fams counter still reads 0.
        TForm1 form(WorkFolder{dataFolder(), install.samples});

        QCOMPARE(m_shown.size(), std::size_t{1});
        QCOMPARE(m_shown[0].icon, QMessageBox::Critical);
        QCOMPARE(m_shown[0].caption, QStringLiteral("Morvane"));
        const QString expected = "Cannot create folder \"" + QString::fromStdString(dataFolder().string()) + "\". ";
        QVERIFY2(m_shown[0].text.startsWith(expected), qPrintable(m_shown[0].text));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("lFamsCount"))->text(), QStringLiteral("0"));
    }

    void theInstalledWindowWorksInTheDataFolder()
    {
        const std::filesystem::path bin = kInstalled / "bin";
        // The test fails early with a hint when the install tree under MORVANE_TEST_PREFIX is
        // missing.
        QVERIFY2(std::filesystem::exists(bin / "morvane"), "no install tree: run the tests through ctest");
        ReadOnlyFolder readOnly(bin);
        if (!readOnly.readOnly())
            QSKIP("no folder can be made read-only to this process");
        // bin is read-only, so chooseWorkFolder has to move to the data folder. The listing taken
        // here lets the last check prove nothing was written beside the program.
        const std::set<std::string> programFiles = fileNames(bin);

        TForm1 form(chooseWorkFolder(bin));
        form.show();
        // No message may appear while the window is built; on failure the first one's text is
        // shown.
        QVERIFY2(m_shown.empty(), m_shown.empty() ? "" : qPrintable(m_shown[0].text));
        const std::filesystem::path samples = kInstalled / "share" / "morvane" / "samples";
        // The counts match the installed samples, so they were copied into the data folder and
        // loaded from there.
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("lFamsCount"))->text(),
                 QString::number(loadListFile(samples / "fams.txt").size()));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("lPatronymicCount"))->text(),
                 QString::number(loadListFile(samples / "otch.txt").size()));

        // The test expects the click to finish the whole search before returning: one completion
        // box, and a results page in the data folder's out folder.
        QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("sbStart")), Qt::LeftButton);

        QCOMPARE(m_shown.size(), std::size_t{1});
        QCOMPARE(m_shown[0].caption + u'|' + m_shown[0].text, QStringLiteral("Поиск завершен|Поиск соответствий завершен"));
        QVERIFY(readFile(dataFolder() / "out" / "index.html").ends_with("</body></html>\r\n"));
        QCOMPARE(fileNames(bin), programFiles);
    }
};

} // namespace morvane

int main(int argc, char* argv[])
{
    // A QApplication has to exist before any widget is built.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    morvane::WorkFolderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "work_folder_test.moc"
