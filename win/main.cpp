// Morvane for Windows: finds the combinations of surname, first name and patronymic whose letters
// add up to 666, in a native Win32 window.

#include "win/message_box.h"
#include "win/tform1.h"

#include <objbase.h>

#include <memory>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    // The programs the shell opens the lists' folder and the results page with may be COM objects
    // run on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::unique_ptr<morvane::TForm1> form;
    try {
        form = std::make_unique<morvane::TForm1>(morvane::chooseWorkFolder(morvane::programFolder()));
    } catch (const std::exception& error) {
        // No window could be made: the error report is all there is to show.
        morvane::showErrorReport(nullptr, error);
        return 1;
    }
    ShowWindow(form->handle(), showCommand);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        form->dispatch(message);
    return static_cast<int>(message.wParam);
}
