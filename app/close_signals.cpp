#include "app/close_signals.h"

#include <QApplication>
#include <QWidget>

#ifndef _WIN32
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace morvane {

#ifdef _WIN32

// Windows sends a window WM_CLOSE or WM_ENDSESSION, which Qt already makes a close; nor has it a
// file-size signal.
void closeOnSignals(QWidget&)
{
}

int closingSignal()
{
    return 0;
}

#else

namespace {

// A handler may not call into Qt, which it may interrupt anywhere: it writes a byte into this
// pipe, and the event loop reads it and closes the window.
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signal = 0;

extern "C" void onCloseSignal(int signalNumber)
{
    if (g_signal == 0)
        g_signal = signalNumber;
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void setAction(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

} // namespace

void closeOnSignals(QWidget& window)
{
    setAction(SIGXFSZ, SIG_IGN);
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their default actions
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char bytes[64];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        // A message box waits for a click that will not come; the window's own close handles a run.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != &window && widget->isModal() && widget->isVisible())
                widget->close();
        }
        window.close();
    });
    // nohup starts a program with SIGHUP ignored; it stays so.
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        struct sigaction current = {};
        sigaction(signalNumber, nullptr, &current);
        if (current.sa_handler != SIG_IGN)
            setAction(signalNumber, onCloseSignal);
    }
}

int closingSignal()
{
    return g_signal;
}

#endif

} // namespace morvane
