#include "cli/cli_window.h"

#include <cstdio>
#include <string>

namespace morvane {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string formatDuration(std::chrono::steady_clock::duration duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

} // namespace

CliWindow::CliWindow(bool listsOn, bool showProgress, const volatile std::sig_atomic_t& stopSignal)
    : m_listsOn(listsOn)
    , m_showProgress(showProgress)
    , m_stopSignal(stopSignal)
{
}

void CliWindow::processEvents()
{
    if (m_stopSignal && m_run)
        m_run->requestStop();
    if (m_showProgress && Clock::now() - m_lastDrawn >= kRedrawInterval)
        drawProgress();
}

void CliWindow::drawProgress()
{
    const auto now = Clock::now();
    m_lastDrawn = now;
    const auto elapsed = now - m_started;
    std::string left = "?";
    if (m_position > 0)
        left = formatDuration(elapsed * (m_maximum - m_position) / m_position);

    const long long found = m_run ? static_cast<long long>(m_run->counts().total) : 0;
    std::fprintf(stderr, "\r\033[KФамилий: %lld из %lld, найдено: %lld, прошло %s, осталось %s",
                 static_cast<long long>(m_position), static_cast<long long>(m_maximum), found,
                 formatDuration(elapsed).c_str(), left.c_str());
    std::fflush(stderr);
    m_drawn = true;
}

void CliWindow::clearProgress()
{
    if (m_drawn)
        std::fputs("\r\033[K", stderr);
    m_drawn = false;
}

} // namespace morvane
