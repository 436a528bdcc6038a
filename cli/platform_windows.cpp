// The system side of morvane-cli on Windows: the wide command line, the console's code page,
// Ctrl-C and Ctrl-Break, and the console the progress line is drawn on.

#include "cli/platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace morvane {

namespace {

constexpr int kExitStopped = 130; // as a shell reports a program ended by SIGINT

// Set by the console's handler thread, read by the run.
volatile LONG g_stopRequests = 0;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    // The first request stops the run; a second one is left to the default, which ends the program.
    return InterlockedIncrement(&g_stopRequests) == 1 ? TRUE : FALSE;
}

HANDLE consoleOf(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

std::string toUtf8(const wchar_t* wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

} // namespace

std::vector<std::string> commandLineWords(int /*argc*/, char* /*argv*/[])
{
    int count = 0;
    const std::unique_ptr<wchar_t*, decltype(&LocalFree)> words(CommandLineToArgvW(GetCommandLineW(), &count),
                                                                &LocalFree);
    std::vector<std::string> utf8;
    for (int i = 0; words && i < count; ++i)
        utf8.push_back(toUtf8(words.get()[i]));
    return utf8;
}

void prepareConsole()
{
    // Lines end in "\n" as on every system: text mode would make each "\r\n" of a redirected
    // stream, and a console needs no CR.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The texts of --score - come as they are too: text mode would also end them at a Ctrl-Z.
    _setmode(_fileno(stdin), _O_BINARY);
    // The summary is UTF-8: a console shows it as such only in the UTF-8 code page, and gives
    // typed text as UTF-8 only in it. A file or a pipe has the bytes as they are either way.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    // The C library writes an unbuffered stream a byte at a time, and a console cannot put a
    // character together from bytes written apart: a console's streams get a buffer, flushed
    // where the program flushes (the progress line, each answer of --score -) and at its end.
    for (std::FILE* stream : {stdout, stderr}) {
        if (_isatty(_fileno(stream)))
            std::setvbuf(stream, nullptr, _IOFBF, 1 << 12);
    }
    DWORD mode = 0;
    if (GetConsoleMode(consoleOf(stderr), &mode))
        SetConsoleMode(consoleOf(stderr), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void prepareForRun()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool stopRequested()
{
    return g_stopRequests != 0;
}

void endAsStopRequested()
{
    if (g_stopRequests != 0)
        std::exit(kExitStopped);
}

std::filesystem::path fullOutputName(const std::filesystem::path& name)
{
    const std::wstring& text = name.native();
    if (name == "-" || text.starts_with(L"\\\\.\\") || text.starts_with(L"\\\\?\\"))
        return name;
    return std::filesystem::absolute(name).lexically_normal();
}

bool isTerminal(std::FILE* stream)
{
    return _isatty(_fileno(stream)) != 0;
}

int terminalColumns(std::FILE* stream)
{
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!GetConsoleScreenBufferInfo(consoleOf(stream), &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

} // namespace morvane
