#include "cli/cli_window.h"

#include "cli/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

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

/// The number with its digits in groups of three, parted as Russian text parts them, by a
/// no-break space: 1 234 567.
std::string groupDigits(long long number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += "\u00a0";
        grouped += digits[i];
    }
    return grouped;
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

ProgressStyle progressStyleOf(std::FILE* stream)
{
    if (!isTerminal(stream))
        return ProgressStyle::none;
    const char* term = std::getenv("TERM");
    return term && std::string_view(term) == "dumb" ? ProgressStyle::plainLines : ProgressStyle::redrawn;
}

CliWindow::CliWindow(ProgressStyle style)
    : m_style(style)
    , m_drawPacer(style == ProgressStyle::plainLines ? std::chrono::milliseconds(5000) : std::chrono::milliseconds(100))
{
    if (style != ProgressStyle::redrawn)
        return; // a plain line is worth its place only once the run has gone on a while
    m_drawPacer.expire(); // the line shows from the run's first look
}

void CliWindow::processEvents()
{
    if (stopRequested() && m_run)
        m_run->requestStop();
    if (m_style != ProgressStyle::none && m_drawPacer.due())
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
    const long long percent = m_maximum > 0 ? m_position * 100 / m_maximum : 0;
    const double seconds = elapsed.count();
    const long long rate = seconds > 0 ? static_cast<long long>(static_cast<double>(m_position) / seconds) : 0;
    std::string line = "Фамилий: " + groupDigits(m_position) + " из " + groupDigits(m_maximum) + " ("
                       + std::to_string(percent) + "%), " + groupDigits(rate) + " в секунду, найдено: "
                       + groupDigits(found) + ", прошло " + formatDuration(elapsed) + ", осталось " + left;
    if (m_style == ProgressStyle::plainLines) {
        if (std::fprintf(stderr, "%s\n", line.c_str()) < 0 || std::fflush(stderr) != 0) {
            m_writeError = errno;
            m_style = ProgressStyle::none;
        }
        return;
    }
    // One column short of the width: some terminals wrap as soon as the last column is written,
    // and a wrapped line leaves a row behind at every redraw.
    if (const int columns = terminalColumns(stderr); columns > 0)
        line = cutToColumns(std::move(line), static_cast<std::size_t>(columns - 1));
    if (std::fprintf(stderr, "\r\033[K%s", line.c_str()) < 0 || std::fflush(stderr) != 0) {
        m_writeError = errno;
        m_style = ProgressStyle::none;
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
