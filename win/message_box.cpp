#include "win/message_box.h"

#include "win/wide_text.h"

namespace morvane {

namespace {

MessageBoxHandler& handlerInUse()
{
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

void showMessageBox(HWND owner, UINT icon, const std::string& caption, const std::string& text)
{
    if (handlerInUse()) {
        handlerInUse()(icon, caption, text);
        return;
    }
    MessageBoxW(owner, wideText(text).c_str(), wideText(caption).c_str(), MB_OK | icon);
}

void setMessageBoxHandler(MessageBoxHandler handler)
{
    handlerInUse() = std::move(handler);
}

void showErrorReport(HWND owner, const std::exception& error)
{
    std::string message = error.what();
    // The last character's code, not its last byte's: a UTF-8 letter ends in a byte above '.' too.
    const std::wstring wide = wideText(message);
    if (!wide.empty() && wide.back() > L'.')
        message += '.';
    showMessageBox(owner, MB_ICONERROR, kApplicationTitle, message);
}

} // namespace morvane
