// Morvane: finds the combinations of surname, first name and patronymic whose letters add up to 666.

#include "app/close_signals.h"
#include "app/tform1.h"
#include "desktop/work_folder.h"
#include "files/file_system.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

int main(int argc, char* argv[])
{
    morvane::openStandardDescriptors();
    QApplication application(argc, argv);
    // The name is the caption of the error report. No display name is set: Qt would append it
    // to the window's caption.
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setApplicationVersion(QStringLiteral(MORVANE_VERSION));
    // The desktop entry the windows belong to (Wayland's app id), and its icon for every window,
    // message boxes included, from the program itself: a build tree shows it too.
    QGuiApplication::setDesktopFileName(QStringLiteral(MORVANE_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/" MORVANE_APP_ID ".svg")));
    // A desktop theme's own style may draw over the window's palette or change its metrics;
    // Fusion draws the designed layout in the window's colours everywhere.
    QApplication::setStyle(QStringLiteral("Fusion"));

    morvane::TForm1 form(morvane::chooseWorkFolder(morvane::programFolder()));
    morvane::closeOnSignals(form);
    form.show();
    const int status = application.exec();
    // Ended as the signal would have ended it, so that whoever sent it sees so.
    if (const int signalNumber = morvane::closingSignal(); signalNumber != 0) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
    return status;
}
