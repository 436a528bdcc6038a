// The system side of morvane-cli on POSIX systems: signals and the terminal.

#include "cli/platform.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace morvane {

namespace {

// SIGHUP (a closed terminal) is a request to stop like SIGTERM.
constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

// Set before the handlers are installed and only read by them.
std::array<bool, kStopSignals.size()> g_caught{};

// The first request's signal, 0 before one comes.
volatile std::sig_atomic_t g_stopSignal = 0;

void setAction(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

extern "C" void onStopSignal(int signalNumber)
{
    if (g_stopSignal == 0)
        g_stopSignal = signalNumber;
    // Back to the default actions, so that a second request ends the program at once.
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (g_caught[i])
            setAction(kStopSignals[i], SIG_DFL);
    }
}

} // namespace

std::vector<std::string> commandLineWords(int argc, char* argv[])
{
    return {argv, argv + argc};
}

void prepareConsole()
{
    // A terminal takes UTF-8 as it is.
}

void prepareForRun()
{
    // nohup and a shell's background jobs start a program with these ignored; they stay so.
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        struct sigaction current = {};
        sigaction(kStopSignals[i], nullptr, &current);
        g_caught[i] = current.sa_handler != SIG_IGN;
    }
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (g_caught[i])
            setAction(kStopSignals[i], onStopSignal);
    }
    // Past a file-size limit the write then fails with EFBIG, and the run reports it.
    setAction(SIGXFSZ, SIG_IGN);
}

bool stopRequested()
{
    return g_stopSignal != 0;
}

void endAsStopRequested()
{
    const int signalNumber = g_stopSignal;
    if (signalNumber == 0)
        return;
    setAction(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

std::filesystem::path fullOutputName(const std::filesystem::path& name)
{
    return name == "-" ? name : std::filesystem::absolute(name).lexically_normal();
}

bool isTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}

int terminalColumns(std::FILE* stream)
{
    winsize size = {};
    return ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

} // namespace morvane
