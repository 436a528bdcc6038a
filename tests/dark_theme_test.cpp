// The window under a dark desktop theme: a dark application palette, for every widget class as
// themes set it, is in place before the window is made. The window's texts must keep the
// contrast they were designed with against their grounds, measured from the drawn pixels.

#include "app/message_box.h"
#include "app/tform1.h"
#include "tests/support/test_files.h"

#include <QtTest>

#include <map>

namespace morvane {

namespace {

const std::filesystem::path kSmallFixture = std::filesystem::path(MORVANE_FIXTURES) / "small";
// Thin strokes of small text may have no pixel wholly in the text colour: what is drawn keeps
// at least this part of the designed contrast.
constexpr double kKept = 0.95;

/// A dark theme's palette, such as qt6ct's "darker": light text on dark grounds.
QPalette darkPalette()
{
    const QColor text(0xe0, 0xe0, 0xe0);
    const QColor face(0x35, 0x35, 0x35);
    QPalette dark(text, face, face.lighter(150), face.darker(150), face.darker(120), text, Qt::white,
                  QColor(0x2a, 0x2a, 0x2a), face);
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    return dark;
}

double luminance(QColor colour)
{
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

/// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast(QColor a, QColor b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

struct DrawnText {
    QColor ground; // the colour of most pixels
    QColor text;   // the pixel that stands out most from the ground
};

DrawnText drawnText(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    const QColor ground = QColor::fromRgb(
        std::max_element(counts.begin(), counts.end(), [](auto a, auto b) { return a.second < b.second; })->first);
    QColor text = ground;
    for (const auto& [pixel, count] : counts)
        if (contrast(QColor::fromRgb(pixel), ground) > contrast(text, ground))
            text = QColor::fromRgb(pixel);
    return {ground, text};
}

QString describe(const DrawnText& drawn, QColor text, QColor ground)
{
    return QStringLiteral("drawn %1 on %2 (%3:1), designed %4 on %5 (%6:1)")
        .arg(drawn.text.name(), drawn.ground.name())
        .arg(contrast(drawn.text, drawn.ground), 0, 'f', 2)
        .arg(text.name(), ground.name())
        .arg(contrast(text, ground), 0, 'f', 2);
}

} // namespace

class DarkThemeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempDir>();
        copyListFiles(kSmallFixture, m_dir->path());
    }

    void cleanup() { m_dir.reset(); }

    void textsKeepTheirContrast_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("panel"); // a status panel's number, or -1
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("ground");

        const QColor face(0xef, 0xef, 0xef);
        QTest::addRow("sbStart") << "sbStart" << -1 << QColor(0, 85, 85) << face;
        QTest::addRow("sbCancel") << "sbCancel" << -1 << QColor(Qt::red) << face;
        QTest::addRow("lFamsCount") << "lFamsCount" << -1 << QColor(0, 0, 128) << face;
        QTest::addRow("lNamesCount") << "lNamesCount" << -1 << QColor(0, 0, 128) << face;
        QTest::addRow("lPatronymicCount") << "lPatronymicCount" << -1 << QColor(0, 0, 128) << face;
        QTest::addRow("Label1") << "Label1" << -1 << QColor(Qt::black) << face;
        QTest::addRow("cbLog") << "cbLog" << -1 << QColor(Qt::black) << face;
        QTest::addRow("lbFams") << "lbFams" << -1 << QColor(Qt::black) << QColor(Qt::white);
        for (int panel = 0; panel < static_cast<int>(StatusBar::kPanelCount); ++panel)
            QTest::addRow("status panel %d", panel) << "StatusBar1" << panel << QColor(Qt::black) << face;
    }

    void textsKeepTheirContrast()
    {
        QFETCH(QString, control);
        QFETCH(int, panel);
        QFETCH(QColor, text);
        QFETCH(QColor, ground);

        TForm1 form(WorkFolder{m_dir->path()});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* widget = form.findChild<QWidget*>(control);
        QVERIFY(widget);
        if (panel >= 0)
            widget = static_cast<StatusBar*>(widget)->panel(static_cast<std::size_t>(panel));
        if (control == u"sbCancel")
            form.findChild<QWidget*>(QStringLiteral("sbStart"))->hide();

        const DrawnText drawn = drawnText(widget);
        QVERIFY2(drawn.ground == ground, qPrintable(describe(drawn, text, ground)));
        QVERIFY2(contrast(drawn.text, drawn.ground) >= kKept * contrast(text, ground),
                 qPrintable(describe(drawn, text, ground)));
    }

    void messageBoxesKeepTheirContrast()
    {
        setMessageBoxHandler({});
        std::optional<DrawnText> drawn;
        QTimer::singleShot(0, [&drawn] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                drawn = drawnText(label);
            box->close();
        });
        showMessageBox(nullptr, QMessageBox::Information, QStringLiteral("Поиск завершен"),
                       QStringLiteral("Поиск соответствий завершен"));

        QVERIFY2(drawn, "no message box was shown");
        const QColor face(0xef, 0xef, 0xef);
        QVERIFY2(drawn->ground == face, qPrintable(describe(*drawn, Qt::black, face)));
        QVERIFY2(contrast(drawn->text, drawn->ground) >= kKept * contrast(Qt::black, face),
                 qPrintable(describe(*drawn, Qt::black, face)));
    }
};

} // namespace morvane

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    // As a platform theme does: for the application and for the classes it gives palettes of their own.
    const QPalette dark = morvane::darkPalette();
    QApplication::setPalette(dark);
    for (const char* widgetClass : {"QToolButton", "QAbstractButton", "QLabel", "QAbstractItemView", "QListView",
                                    "QCheckBox", "QMessageBox", "QDialog"})
        QApplication::setPalette(dark, widgetClass);
    morvane::DarkThemeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dark_theme_test.moc"
