#include "app/message_box.h"

#include "app/window_palette.h"

#include <QCoreApplication>

namespace morvane {

namespace {

MessageBoxHandler& handlerInUse()
{
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

void showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    if (handlerInUse()) {
        handlerInUse()(icon, caption, text);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // A dialog is a window of its own: it takes the application's palette and font, not its
    // parent's.
    box.setPalette(windowPalette());
    box.setFont(windowFont(11));
    box.exec();
}

void setMessageBoxHandler(MessageBoxHandler handler)
{
    handlerInUse() = std::move(handler);
}

void showErrorReport(QWidget* parent, const std::exception& error)
{
    QString message = QString::fromUtf8(error.what());
    if (!message.isEmpty() && message.back() > u'.')
        message += u'.';
    showMessageBox(parent, QMessageBox::Critical, QCoreApplication::applicationName(), message);
}

} // namespace morvane
