#pragma once

#include <string>
#include <string_view>

namespace morvane {

/// What every page starts with, before its title.
inline constexpr std::string_view kPageMeta =
    "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">";

/// The head of the run's pages up to their title, the number the run searches for; each page
/// goes on in its own way.
std::string pageHead(int target);

inline constexpr std::string_view kPageEnd = "</body></html>";

/// Appends `text` with & < > " written as entities, so that bytes from the name lists
/// show as text in a browser and can never become markup or script.
void appendHtmlEscaped(std::string& out, std::string_view text);

/// The most bytes `size` bytes take escaped.
constexpr std::size_t maxHtmlEscapedSize(std::size_t size) { return 6 * size; }

/// appendHtmlEscaped into memory with room for maxHtmlEscapedSize; returns the end of what it wrote.
char* writeHtmlEscaped(char* out, std::string_view text);

} // namespace morvane
