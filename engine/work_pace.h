#pragma once

// How the engine's long pieces of work let their caller in. A run that keeps a window
// responsive, or answers a Ctrl-C, does so only between the pieces: each piece is kept to a
// fraction of a millisecond on a quiet machine, and the caller decides from its own clock
// whether to look up.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace morvane {

/// Asked between pieces of a long piece of work with the share of it done so far, from 0 up to
/// but never reaching 1; false when the work should stop. An empty one lets all the work run.
using KeepGoing = std::function<bool(double done)>;

/// Raised inside the engine when its KeepGoing said stop; the functions that take a KeepGoing
/// say what they do with it.
struct WorkStopped {};

/// The work planned for one piece, counted as it is done: asks its KeepGoing every few thousand
/// units of work (a unit is about one visit of a pair of sums, a few nanoseconds).
class WorkPace {
public:
    WorkPace(KeepGoing keepGoing, double planned)
        : m_keepGoing(std::move(keepGoing))
        , m_planned(planned)
    {
    }

    /// Counts `units` of the planned work as done; asks once enough has been done since the last ask.
    void advance(double units)
    {
        m_done += units;
        m_sinceAsked += units;
        if (m_sinceAsked >= kPiece)
            ask();
    }

    /// Asks now, whatever was done since the last ask: for steps that the plan does not count.
    /// Raises WorkStopped when the answer is no.
    void ask()
    {
        m_sinceAsked = 0;
        if (m_keepGoing && !m_keepGoing(share()))
            throw WorkStopped{};
    }

    /// The share of the planned work done, below 1.
    double share() const { return m_planned > 0 ? std::min(m_done / m_planned, kNearlyAll) : 0; }

private:
    static constexpr double kPiece = 4096;
    static constexpr double kNearlyAll = 0.999;

    KeepGoing m_keepGoing;
    double m_planned;
    double m_done = 0;
    double m_sinceAsked = 0;
};

/// values.resize(size) in pieces with an ask between them: on some machines first touching a
/// few megabytes of new memory at once takes longer than a window may wait.
template <typename T>
void resizeInPieces(std::vector<T>& values, std::size_t size, WorkPace& pace)
{
    constexpr std::size_t kPiece = std::size_t{1} << 15;
    values.reserve(size);
    while (values.size() < size) {
        values.resize(std::min(size, values.size() + kPiece));
        pace.ask();
    }
    values.resize(size);
}

/// std::sort in pieces with an ask between them: sorted runs, then merged two by two.
template <typename T>
void sortInPieces(std::vector<T>& values, WorkPace& pace)
{
    constexpr std::size_t kRun = std::size_t{1} << 14;
    const auto at = [&values](std::size_t i) { return values.begin() + static_cast<std::ptrdiff_t>(std::min(i, values.size())); };
    for (std::size_t start = 0; start < values.size(); start += kRun) {
        std::sort(at(start), at(start + kRun));
        pace.ask();
    }
    for (std::size_t width = kRun; width < values.size(); width *= 2) {
        for (std::size_t start = 0; start + width < values.size(); start += 2 * width) {
            std::inplace_merge(at(start), at(start + width), at(start + 2 * width));
            pace.ask();
        }
    }
}

} // namespace morvane
