// morvane-bench-window DIR: one run from the window's start button over DIR's lists, offscreen,
// with the closing message answered at once. Prints the run's wall time in seconds.

#include "app/message_box.h"
#include "app/tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: morvane-bench-window DIR\n");
        return 2;
    }
    morvane::setMessageBoxHandler([](QMessageBox::Icon, const QString&, const QString&) {});
    morvane::TForm1 form(morvane::WorkFolder{argv[1]});
    form.show();
    // A user clicks a window that is on screen already: its first painting is not the run's.
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "morvane-bench-window: the window never showed\n");
        return 1;
    }
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("sbStart")), Qt::LeftButton);
    std::printf("window seconds %.3f\n", static_cast<double>(clock.nsecsElapsed()) / 1e9);
    return 0;
}
