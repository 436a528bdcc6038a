// morvane-bench-window.exe [--no-lists] DIR: one run from the Win32 window's start button over
// DIR's lists, with the closing message answered at once; with --no-lists the check box of the
// match pages is cleared first. Prints the run's wall time in seconds and the largest gap
// between two handlings of the window's messages during the run, as a timer of the shortest
// period Windows gives (USER_TIMER_MINIMUM, 10 ms) sees it.

#include "win/message_box.h"
#include "win/tform1.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
std::optional<Clock::time_point> lastTick;
Clock::duration largestGap{};

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
{
    const Clock::time_point now = Clock::now();
    if (lastTick)
        largestGap = std::max(largestGap, now - *lastTick);
    lastTick = now;
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    const bool listsOff = argc == 3 && std::wcscmp(argv[1], L"--no-lists") == 0;
    if (argc != 2 && !listsOff) {
        std::fprintf(stderr, "usage: morvane-bench-window [--no-lists] DIR\n");
        return 2;
    }
    morvane::setMessageBoxHandler([](UINT, const std::string&, const std::string&) {});
    morvane::TForm1 form(morvane::WorkFolder{argv[argc - 1]});
    if (listsOff)
        SendMessageW(form.control(morvane::Control::cbLog), BM_CLICK, 0, 0);
    ShowWindow(form.handle(), SW_SHOWNORMAL);
    // A user clicks a window that is on screen already: its first painting is not the run's.
    UpdateWindow(form.handle());
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        form.dispatch(message);

    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, tick);
    const Clock::time_point start = Clock::now();
    SendMessageW(form.control(morvane::Control::sbStart), BM_CLICK, 0, 0);
    const std::chrono::duration<double> seconds = Clock::now() - start;
    KillTimer(nullptr, timer);
    std::printf("window seconds %.3f\n", seconds.count());
    std::printf("largest event gap ms %.1f\n", std::chrono::duration<double, std::milli>(largestGap).count());
    return 0;
}
