/*
 * Defines a window class for flat buttons that draw themselves. Each button owns a SpeedButton
 * state, built from the COLORREF passed at creation and kept in GWLP_USERDATA until WM_NCDESTROY
 * deletes it. Pressing the left button captures the mouse and marks the button as tracking. Mouse
 * moves flip the pushed look as the pointer leaves or returns, and releasing inside the button
 * sends the parent WM_COMMAND with BN_CLICKED. registerSpeedButtonClass has to run before
 * createSpeedButton.
 */
#include "win/speed_button.h"

#include <memory>

namespace morvane {

namespace {

// colour comes first so that WM_NCCREATE's brace initialisation sets it alone and leaves the other
// fields at their defaults.
struct SpeedButton {
    COLORREF colour;
    HFONT font = nullptr;
    bool tracking = false; // the mouse went down on it and is captured
    bool pressed = false;  // drawn pushed: tracking with the mouse over it
};

SpeedButton* stateOf(HWND button)
{
    return reinterpret_cast<SpeedButton*>(GetWindowLongPtrW(button, GWLP_USERDATA));
}

void paint(HWND button, const SpeedButton& state, HDC dc)
{
    RECT rect;
    GetClientRect(button, &rect);
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &rect, state.pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    // Any text beyond 255 characters is cut off when drawn.
    wchar_t text[256];
    const int length = GetWindowTextW(button, text, static_cast<int>(std::size(text)));
    const HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, state.colour);
    // The one-pixel shift makes the text move with the sunken edge.
    if (state.pressed)
        OffsetRect(&rect, 1, 1);
    DrawTextW(dc, text, length, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

void click(HWND button)
{
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// The coordinates are signed 16-bit values. While the mouse is captured the pointer can sit left
// of or above the button: an x of -5 arrives as LOWORD 65531, and only the short cast turns it
// back into -5, which lies outside the rectangle.
bool mouseOver(HWND button, LPARAM position)
{
    RECT rect;
    GetClientRect(button, &rect);
    return PtInRect(&rect, POINT{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))});
}

LRESULT CALLBACK speedButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    SpeedButton* state = stateOf(button);
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The state is owned through GWLP_USERDATA from here on. The break passes the message on
        // so that DefWindowProcW finishes the creation.
        auto owned = std::make_unique<SpeedButton>(SpeedButton{*static_cast<const COLORREF*>(create->lpCreateParams)});
        SetWindowLongPtrW(button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned.release()));
        break;
    }
    case WM_NCDESTROY:
        // Clearing the slot leaves stateOf returning null for anything that still arrives.
        delete state;
        SetWindowLongPtrW(button, GWLP_USERDATA, 0);
        break;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        // LOWORD(lParam) is WM_SETFONT's redraw flag, so a font set with FALSE (as during
        // creation) is not painted at once.
        if (LOWORD(lParam))
            InvalidateRect(button, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_PAINT: {
        PAINTSTRUCT paintStruct;
        const HDC dc = BeginPaint(button, &paintStruct);
        paint(button, *state, dc);
        EndPaint(button, &paintStruct);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(button, *state, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Returning 1 reports the background as erased, so it is not filled twice before WM_PAINT.
        return 1; // painted whole in WM_PAINT
    case WM_LBUTTONDOWN:
    // CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK; handling it as a press keeps
    // fast clicks from being lost.
    case WM_LBUTTONDBLCLK:
        SetCapture(button);
        state->tracking = state->pressed = true;
        InvalidateRect(button, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        // The button is redrawn only when the pointer crosses its edge, not on every move.
        if (state->tracking && state->pressed != mouseOver(button, lParam)) {
            state->pressed = !state->pressed;
            InvalidateRect(button, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        // The click is decided and tracking cleared before ReleaseCapture. ReleaseCapture sends
        // WM_CAPTURECHANGED, which then finds tracking false and does nothing.
        const bool clicked = state->tracking && mouseOver(button, lParam);
        state->tracking = state->pressed = false;
        ReleaseCapture();
        InvalidateRect(button, nullptr, FALSE);
        if (clicked)
            click(button);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // If another window takes the capture, such as a message box, the press is cancelled
        // without a click.
        if (state->tracking) {
            state->tracking = state->pressed = false;
            InvalidateRect(button, nullptr, FALSE);
        }
        return 0;
    // A programmatic click notifies the parent without drawing the button pushed.
    case BM_CLICK:
        click(button);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the text first; the button then repaints itself because it
        // draws its own text.
        const LRESULT result = DefWindowProcW(button, message, wParam, lParam);
        InvalidateRect(button, nullptr, FALSE);
        return result;
    }
    default:
        break;
    }
    return DefWindowProcW(button, message, wParam, lParam);
}

} // namespace

void registerSpeedButtonClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = speedButtonProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_HAND);
    windowClass.lpszClassName = kSpeedButtonClass;
    RegisterClassExW(&windowClass);
}

HWND createSpeedButton(HWND parent, int id, RECT rect, const wchar_t* text, COLORREF colour)
{
    // &colour points at this call's parameter, which lives only during CreateWindowExW.
    // WM_NCCREATE copies the colour within that time.
    return CreateWindowExW(0, kSpeedButtonClass, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), &colour);
}

} // namespace morvane
