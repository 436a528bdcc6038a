#pragma once

// Every message box of the program goes through here, so that tests can read what would be
// shown instead of waiting for a click.

#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>

namespace morvane {

/// A message box with one OK button; returns when it is closed.
void showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text);

using MessageBoxHandler = std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)>;

/// Replaces the message boxes by `handler`; an empty handler brings the real boxes back.
void setMessageBoxHandler(MessageBoxHandler handler);

/// The standard error report: the application's name as caption, the error's message (UTF-8)
/// with a full stop appended when its last character comes after the full stop in the code table.
void showErrorReport(QWidget* parent, const std::exception& error);

} // namespace morvane
