#include "cli/cli_window.h"

#include "cli/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

namespace morvane {

namespace {

std::string formatDuration(std::chrono::duration<double> duration)
{
    // Clamped so that an estimate of ages still fits the integer it is printed from.
    const auto seconds = static_cast<long long>(std::clamp(duration.count(), 0.0, 1e12));
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

/// The first `columns` characters of UTF-8 text; every character of the line takes one column.
std::string cutToColumns(std::string text, std::size_t columns)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == columns) {
            text.resize(i);
            break;
        }
    }
    return text;
}

} // namespace

CliWindow::CliWindow(bool showProgress)
    : m_showProgress(showProgress)
{
    m_drawPacer.expire(); // the line shows from the run's first look
}

void CliWindow::processEvents()
{
    if (stopRequested() && m_run)
        m_run->requestStop();
    if (m_showProgress && m_drawPacer.due())
        drawProgress();
}

void CliWindow::drawProgress()
{
    const std::chrono::duration<double> elapsed = Clock::now() - m_started;
    // In floating point: elapsed nanoseconds times the surnames left overflow 64 bits on a long run.
    std::string left = "?";
    if (m_position > 0)
        left = formatDuration(elapsed * static_cast<double>(m_maximum - m_position) / static_cast<double>(m_position));

    const long long found = m_run ? static_cast<long long>(m_run->counts().total) : 0;
    std::string line = "Фамилий: " + std::to_string(m_position) + " из " + std::to_string(m_maximum)
                       + ", найдено: " + std::to_string(found) + ", прошло " + formatDuration(elapsed)
                       + ", осталось " + left;
    // One column short of the width: some terminals wrap as soon as the last column is written,
    // and a wrapped line leaves a row behind at every redraw.
    if (const int columns = terminalColumns(stderr); columns > 0)
        line = cutToColumns(std::move(line), static_cast<std::size_t>(columns - 1));
    if (std::fprintf(stderr, "\r\033[K%s", line.c_str()) < 0 || std::fflush(stderr) != 0) {
        m_writeError = errno;
        m_showProgress = false;
    }
    m_drawn = true;
}

void CliWindow::clearProgress()
{
    if (m_drawn && m_writeError == 0 && std::fputs("\r\033[K", stderr) < 0)
        m_writeError = errno;
    m_drawn = false;
}

void CliWindow::showWarning(const std::string& text)
{
    clearProgress();
    std::fprintf(stderr, "morvane-cli: warning: %s\n", text.c_str());
}

} // namespace morvane
