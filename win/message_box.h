#pragma once

// Every message box of the program goes through here, so that tests can read what would be
// shown instead of waiting for a click.

#include <exception>
#include <functional>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace morvane {

/// A MessageBoxW with one OK button and `icon` (MB_ICONINFORMATION, MB_ICONWARNING, MB_ICONERROR); texts are
/// UTF-8. Returns when it is closed.
void showMessageBox(HWND owner, UINT icon, const std::string& caption, const std::string& text);

using MessageBoxHandler = std::function<void(UINT icon, const std::string& caption, const std::string& text)>;

/// Replaces the message boxes by `handler`; an empty handler brings the real boxes back.
void setMessageBoxHandler(MessageBoxHandler handler);

/// The application's title: the caption of the error report.
inline constexpr const char* kApplicationTitle = "Morvane";

/// The standard error report: the application's title as caption, the error's message (UTF-8)
/// with a full stop appended when its last character comes after the full stop in the code table.
void showErrorReport(HWND owner, const std::exception& error);

} // namespace morvane
