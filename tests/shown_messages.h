#pragma once

// The message boxes a window test's window shows, recorded instead of waiting for a click.

#include "app/message_box.h"

#include <QMessageBox>
#include <QString>

#include <vector>

namespace morvane {

struct ShownMessage {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

/// Records every message box into `shown` until it is undone by setMessageBoxHandler({}).
inline void recordMessageBoxes(std::vector<ShownMessage>& shown)
{
    setMessageBoxHandler([&shown](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        shown.push_back({icon, caption, text});
    });
}

} // namespace morvane
