// morvane-bench-window [--no-lists] DIR: one run from the window's start button over DIR's lists,
// offscreen, with the closing message answered at once; with --no-lists the check box of the
// match pages is cleared first. Prints the run's wall time in seconds and the largest gap
// between two handlings of the window's events during the run, as a timer that asks to fire
// every millisecond sees it.

#include "app/message_box.h"
#include "app/tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool listsOff = argc == 3 && std::strcmp(argv[1], "--no-lists") == 0;
    if (argc != 2 && !listsOff) {
        std::fprintf(stderr, "usage: morvane-bench-window [--no-lists] DIR\n");
        return 2;
    }
    morvane::setMessageBoxHandler([](QMessageBox::Icon, const QString&, const QString&) {});
    morvane::TForm1 form(morvane::WorkFolder{argv[argc - 1]});
    form.findChild<QCheckBox*>(QStringLiteral("cbLog"))->setChecked(!listsOff);
    form.show();
    // A user clicks a window that is on screen already: its first painting is not the run's.
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "morvane-bench-window: the window never showed\n");
        return 1;
    }
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 lastTick = -1;
    qint64 largestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick >= 0)
            largestGap = std::max(largestGap, now - lastTick);
        lastTick = now;
    });
    ticker.start();
    clock.start();
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("sbStart")), Qt::LeftButton);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("window seconds %.3f\n", seconds);
    std::printf("largest event gap ms %.1f\n", static_cast<double>(largestGap) / 1e6);
    return 0;
}
