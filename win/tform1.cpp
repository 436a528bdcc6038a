#include "win/tform1.h"

#include "lists/list_loading.h"
#include "win/desktop_open.h"
#include "win/message_box.h"
#include "win/shown_entry.h"
#include "win/speed_button.h"
#include "win/wide_text.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace morvane {

namespace {

constexpr const wchar_t* kFormClass = L"TForm1";
// A fixed single border with the system menu and the minimize button only.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Control identifiers are the table's places from here on; the context menu's commands come
// before them.
constexpr int kFirstControlId = 100;
constexpr UINT kOpenListsFolderCommand = 1;
constexpr UINT kOpenResultsPageCommand = 2;

int controlId(std::size_t index)
{
    return kFirstControlId + static_cast<int>(index);
}

const ControlLayout* layoutOfId(int id)
{
    const int index = id - kFirstControlId;
    return index >= 0 && index < static_cast<int>(kControlCount) ? &kWindowLayout.controls[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

COLORREF toColorRef(Colour colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

HFONT createFont(FontLayout font)
{
    // A negative height asks for the character height, as the table gives it.
    return CreateFontW(-font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       wideText(kWindowLayout.fontFamily).c_str());
}

// The status bar centres the text that follows a tab.
void setPanel(HWND statusBar, std::size_t panel, std::string_view text)
{
    const std::wstring centred = L"\t" + wideText(text);
    SendMessageW(statusBar, SB_SETTEXTW, panel, reinterpret_cast<LPARAM>(centred.c_str()));
}

// The bar counts in int; lists never come near that, but the run counts in 64 bits.
int barValue(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX));
}

void registerClasses(HINSTANCE instance, WNDPROC windowProc)
{
    static const bool registered = [&] {
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                            ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kFormClass;
        RegisterClassExW(&windowClass);
        registerSpeedButtonClass(instance);
        return true;
    }();
    (void)registered;
}

} // namespace

TForm1::TForm1(WorkFolder folder)
    : m_folder(std::move(folder))
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerClasses(instance, windowProc);
    const Rect& frame = kWindowLayout.rect;
    RECT outer{0, 0, frame.width, frame.height};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
    CreateWindowExW(0, kFormClass, wideText(kWindowLayout.caption).c_str(), kFormStyle, frame.left, frame.top,
                    outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, this);
    if (!m_form)
        throw std::runtime_error("Cannot create the window: error " + std::to_string(GetLastError()));
    createControls();
    FormCreate();
}

TForm1::~TForm1()
{
    if (m_form)
        DestroyWindow(m_form);
    DestroyMenu(m_contextMenu);
    DeleteObject(m_windowFont);
    for (HFONT font : m_fonts)
        DeleteObject(font);
}

void TForm1::createControls()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    m_windowFont = createFont(kWindowLayout.font);
    m_hints = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                              0, 0, m_form, nullptr, instance, nullptr);
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const ControlLayout& layout = kWindowLayout.controls[i];
        const std::wstring text = wideText(layout.text);
        const RECT rect{layout.rect.left, layout.rect.top, layout.rect.left + layout.rect.width,
                        layout.rect.top + layout.rect.height};
        const auto create = [&](DWORD extendedStyle, const wchar_t* windowClass, DWORD style) {
            return CreateWindowExW(extendedStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, rect.left,
                                   rect.top, rect.right - rect.left, rect.bottom - rect.top, m_form,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(i))), instance, nullptr);
        };
        HWND window = nullptr;
        switch (layout.kind) {
        case ControlKind::speedButton:
            window = createSpeedButton(m_form, controlId(i), rect, text.c_str(),
                                       layout.colour ? toColorRef(*layout.colour) : GetSysColor(COLOR_BTNTEXT));
            break;
        case ControlKind::label:
            window = create(0, L"STATIC", SS_LEFT | SS_NOPREFIX);
            break;
        case ControlKind::progressBar:
            window = create(0, PROGRESS_CLASSW, 0);
            break;
        case ControlKind::listBox:
            // No strings of its own: the rows are drawn from the loaded lists, so that a list of
            // a million names is shown at once.
            window = create(WS_EX_CLIENTEDGE, L"LISTBOX",
                            WS_TABSTOP | WS_VSCROLL | LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY);
            break;
        case ControlKind::statusBar:
            window = create(0, STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER);
            break;
        case ControlKind::checkBox:
            window = create(0, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX);
            break;
        }
        if (!window)
            throw std::runtime_error(std::string("Cannot create the control ") + layout.name);
        m_controls[i] = window;
        if (layout.font)
            m_fonts[i] = createFont(*layout.font);
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(m_fonts[i] ? m_fonts[i] : m_windowFont), FALSE);
        if (!layout.hint.empty()) {
            std::wstring hint = wideText(layout.hint);
            TOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = m_form;
            tool.uId = reinterpret_cast<UINT_PTR>(window);
            tool.lpszText = hint.data(); // copied by the tooltip
            SendMessageW(m_hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    // The stacking order is also the Tab order, which follows the creation order from the top;
    // the speed buttons, no Tab stops, are then stacked above everything in creation order, so
    // that sbStart lies above sbCancel.
    for (std::size_t i = 0; i < kControlCount; ++i)
        SetWindowPos(m_controls[i], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (kWindowLayout.controls[i].kind == ControlKind::speedButton)
            SetWindowPos(m_controls[i], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    std::array<int, kStatusPanels.size()> rightEdges{};
    int right = 0;
    for (std::size_t panel = 0; panel < kStatusPanels.size(); ++panel) {
        right += kStatusPanels[panel].width;
        rightEdges[panel] = right;
    }
    const HWND statusBar = control(Control::StatusBar1);
    SendMessageW(statusBar, SB_SETPARTS, rightEdges.size(), reinterpret_cast<LPARAM>(rightEdges.data()));
    for (std::size_t panel = 0; panel < kStatusPanels.size(); ++panel)
        setPanel(statusBar, panel, kStatusPanels[panel].text);
    SendMessageW(control(Control::cbLog), BM_SETCHECK, BST_CHECKED, 0);

    m_contextMenu = CreatePopupMenu();
    AppendMenuW(m_contextMenu, MF_STRING, kOpenListsFolderCommand, wideText(kOpenListsFolderText).c_str());
    AppendMenuW(m_contextMenu, MF_STRING, kOpenResultsPageCommand, wideText(kOpenResultsPageText).c_str());

    m_lastFocus = control(Control::lbFams);
    SetFocus(m_lastFocus);
}

void TForm1::FormCreate()
{
    try {
        prepareWorkFolder(m_folder);
        loadInputLists(m_folder.path, m_lists);
    } catch (const std::exception& error) {
        // Reported before the window is shown; the lists loaded so far are shown all the same.
        showErrorReport(nullptr, error);
    }
    showLists();
}

void TForm1::showLists()
{
    const std::pair<Control, const NameList*> lists[] = {
        {Control::lbFams, &m_lists.fams}, {Control::lbNames, &m_lists.names}, {Control::lbotch, &m_lists.otchs}};
    for (const auto& [listBox, list] : lists)
        SendMessageW(control(listBox), LB_SETCOUNT, list->size(), 0);
    const std::pair<Control, std::size_t> counts[] = {{Control::lFamsCount, m_lists.fams.size()},
                                                      {Control::lNamesCount, m_lists.names.size()},
                                                      {Control::lPatronymicCount, m_lists.otchs.size()}};
    for (const auto& [label, count] : counts) {
        SetWindowTextW(control(label), std::to_wstring(count).c_str());
        fitToText(label);
    }
}

void TForm1::fitToText(Control label)
{
    const HWND window = control(label);
    wchar_t text[32];
    const int length = GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    const HDC dc = GetDC(window);
    const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, length, &size);
    SelectObject(dc, oldFont);
    ReleaseDC(window, dc);
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const NameList* TForm1::listOf(HWND listBox) const
{
    if (listBox == control(Control::lbFams))
        return &m_lists.fams;
    if (listBox == control(Control::lbNames))
        return &m_lists.names;
    if (listBox == control(Control::lbotch))
        return &m_lists.otchs;
    return nullptr;
}

void TForm1::drawEntry(const DRAWITEMSTRUCT& item) const
{
    RECT rect = item.rcItem;
    if (item.itemAction == ODA_FOCUS) {
        DrawFocusRect(item.hDC, &rect);
        return;
    }
    const NameList* list = listOf(item.hwndItem);
    if (!list || item.itemID >= list->size())
        return;
    const bool selected = item.itemState & ODS_SELECTED;
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const std::wstring text = shownEntry((*list)[item.itemID]);
    ExtTextOutW(item.hDC, rect.left + 2, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, text.data(),
                static_cast<UINT>(text.size()), nullptr);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &rect);
}

void TForm1::dispatch(MSG& message)
{
    if (m_form && IsDialogMessageW(m_form, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

LRESULT CALLBACK TForm1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->m_form = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    // No exception crosses the system's frames: what no handler catches is the error report's,
    // and the window goes on.
    try {
        return form->handleMessage(message, wParam, lParam);
    } catch (const std::exception& error) {
        showErrorReport(window, error);
        return 0;
    }
}

LRESULT TForm1::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND form = m_form;
    switch (message) {
    case WM_COMMAND:
        // A menu's command comes without a control.
        if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) == kOpenListsFolderCommand)
            openOrSay(m_folder.path);
        else if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) == kOpenResultsPageCommand)
            openOrSay(resultsPage());
        else if (HIWORD(wParam) == BN_CLICKED && reinterpret_cast<HWND>(lParam) == control(Control::sbStart))
            sbStartClick();
        else if (HIWORD(wParam) == BN_CLICKED && reinterpret_cast<HWND>(lParam) == control(Control::sbCancel))
            sbCancelClick();
        return 0;
    case WM_CONTEXTMENU:
        showContextMenu(lParam);
        return 0;
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(wParam) == m_contextMenu) {
            std::error_code ignored;
            const bool written = std::filesystem::is_regular_file(resultsPage(), ignored);
            const auto state = static_cast<UINT>(written ? MF_ENABLED : MF_GRAYED); // the flags are long
            EnableMenuItem(m_contextMenu, kOpenResultsPageCommand, MF_BYCOMMAND | state);
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        const ControlLayout* layout = layoutOfId(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        if (layout && layout->colour)
            SetTextColor(dc, toColorRef(*layout->colour));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (measure->CtlType == ODT_LISTBOX)
            measure->itemHeight = kListItemHeight;
        return TRUE;
    }
    case WM_DRAWITEM:
        if (reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlType == ODT_LISTBOX) {
            drawEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    case WM_ACTIVATE:
        // The focus goes back where it was when the window is activated again.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (const HWND focus = GetFocus(); focus && IsChild(form, focus))
                m_lastFocus = focus;
        } else if (m_lastFocus) {
            SetFocus(m_lastFocus);
        }
        return 0;
    case WM_CLOSE:
        // Closing the window stops a run the way the cancel button does: the summary is still
        // written, and the window closes once the run has stopped.
        if (m_running) {
            m_closeRequested = true;
            m_run.requestStop();
            return 0;
        }
        close();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        m_form = nullptr;
        m_controls = {};
        m_hints = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(form, message, wParam, lParam);
}

void TForm1::close()
{
    DestroyWindow(m_form);
}

void TForm1::showContextMenu(LPARAM screenPoint)
{
    POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    // From the keyboard (the menu key, Shift+F10) there is no point: the menu opens at the
    // control with the focus, as Explorer's does.
    if (at.x == -1 && at.y == -1) {
        RECT rect;
        const HWND focus = GetFocus();
        GetWindowRect(focus && IsChild(m_form, focus) ? focus : m_form, &rect);
        at = {rect.left, rect.top};
    }
    // The menu's own message loop holds a run up while it is open, as the system menu does.
    TrackPopupMenu(m_contextMenu, TPM_RIGHTBUTTON, at.x, at.y, 0, m_form, nullptr);
}

std::filesystem::path TForm1::resultsPage() const
{
    return m_folder.path / "out" / "index.html";
}

void TForm1::openOrSay(const std::filesystem::path& path)
{
    // Without a program for it the user still learns where the folder or the page is.
    if (!openOnDesktop(path))
        showMessageBox(m_form, MB_ICONWARNING, kApplicationTitle, std::string(kCannotOpenText) + pathText(path));
}

void TForm1::sbStartClick()
{
    // A click that reaches the window inside a run (one posted to the hidden button) starts nothing.
    if (m_running)
        return;
    m_running = true;
    m_closeRequested = false;
    m_eventPacer.expire(); // the first look inside the run shows the run's controls at once
    m_progressMaximum.reset();
    RunOptions options;
    options.matchPages = SendMessageW(control(Control::cbLog), BM_GETCHECK, 0, 0) == BST_CHECKED;
    try {
        m_run.run(m_lists, m_folder.path, options);
    } catch (const std::exception& error) {
        showPending();
        showErrorReport(m_form, error);
    }
    m_running = false;
    if (m_closeRequested)
        close();
}

void TForm1::sbCancelClick()
{
    m_run.requestStop();
}

void TForm1::showPending()
{
    for (std::size_t panel = 0; panel < kStatusPanels.size(); ++panel) {
        if (m_panelPending[panel])
            setPanel(control(Control::StatusBar1), panel, m_pendingPanels[panel]);
        m_panelPending[panel] = false;
    }
    SendMessageW(control(Control::ProgressBar1), PBM_SETPOS, static_cast<WPARAM>(m_pendingPosition), 0);
}

void TForm1::setStartVisible(bool visible)
{
    ShowWindow(control(Control::sbStart), visible ? SW_SHOW : SW_HIDE);
}

void TForm1::setPagesCheckEnabled(bool enabled)
{
    EnableWindow(control(Control::cbLog), enabled);
}

void TForm1::setProgressMinimum(std::int64_t value)
{
    const HWND bar = control(Control::ProgressBar1);
    SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(barValue(value)), SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
}

void TForm1::setProgressMaximum(std::int64_t value)
{
    // As in the Qt window: an empty run's bar spans 0 to 1 rather than nothing.
    const HWND bar = control(Control::ProgressBar1);
    const int minimum = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, TRUE, 0));
    SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(minimum), std::max(barValue(value), minimum + 1));
    m_progressMaximum = value;
}

void TForm1::setProgressPosition(std::int64_t value)
{
    m_pendingPosition = m_progressMaximum == 0
                            ? static_cast<int>(SendMessageW(control(Control::ProgressBar1), PBM_GETRANGE, FALSE, 0))
                            : barValue(value);
}

void TForm1::setPanelText(std::size_t panel, const std::string& text)
{
    m_pendingPanels.at(panel) = text;
    m_panelPending.at(panel) = true;
}

void TForm1::processEvents()
{
    // The run asks after every match and every few milliseconds besides.
    if (!m_eventPacer.due())
        return;
    showPending();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The end of the program asked for inside a run ends the run first, as a close does;
        // destroying the window then asks for it again.
        if (message.message == WM_QUIT) {
            m_closeRequested = true;
            m_run.requestStop();
            continue;
        }
        dispatch(message);
    }
}

void TForm1::showWarning(const std::string& text)
{
    // The window's texts stay as they are: a warning goes where a Windows program's log goes.
    OutputDebugStringW(wideText(text + "\n").c_str());
}

void TForm1::showMessage(const std::string& text, const std::string& caption)
{
    showPending();
    if (m_closeRequested)
        return;
    showMessageBox(m_form, MB_ICONINFORMATION, caption, text);
}

} // namespace morvane
