// Morvane for Windows: finds the combinations of surname, first name and patronymic whose letters
// add up to 666, in a native Win32 window.

#include "win/tform1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    morvane::TForm1 form(morvane::chooseWorkFolder(morvane::programFolder()));
    ShowWindow(form.handle(), showCommand);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        form.dispatch(message);
    return static_cast<int>(message.wParam);
}
