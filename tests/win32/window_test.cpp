// The Win32 window, driven as a user drives it: its controls read back through the Win32 API and
// held to the layout table, clicks as BM_CLICK, message boxes read instead of shown.

#include "desktop/window_layout.h"
#include "desktop/work_folder.h"
#include "report/letter_pages.h"
#include "tests/support/case_name.h"
#include "tests/support/cp1251.h"
#include "tests/support/slow_lists.h"
#include "tests/support/test_files.h"
#include "win/desktop_open.h"
#include "win/message_box.h"
#include "win/shown_entry.h"
#include "win/tform1.h"
#include "win/wide_text.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <chrono>
#include <functional>
#include <memory>

namespace morvane {
namespace {

// The small fixture holds its three lists and, under expected, the pages a run over them must
// write byte for byte.
const std::filesystem::path kSmallFixture = std::filesystem::path(MORVANE_FIXTURES) / "small";

// A message box the program asked for, caught by the handler set in SetUp. It keeps the icon flag,
// caption and text as given.
struct ShownMessage {
    UINT icon;
    std::string caption;
    std::string text;
};

std::wstring windowText(HWND window)
{
    // The buffer has room for the length plus the terminator, then shrinks to the count that
    // GetWindowTextW reports as copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring className(HWND window)
{
    wchar_t name[64];
    // GetClassNameW returns how many characters it copied into the 64, and that count sizes the
    // string.
    return std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 64)));
}

/// The control's rectangle in its parent's client area.
RECT placeOf(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    // Both corners go from screen to parent client coordinates, because the layout table places
    // controls within the form's client area.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LOGFONTW fontOf(HWND control)
{
    LOGFONTW font{};
    // The font is read from the control itself, so the test sees what the control actually draws
    // with, not what the table asks for.
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    GetObjectW(handle, sizeof(font), &font);
    return font;
}

std::wstring panelText(HWND statusBar, std::size_t panel)
{
    // LOWORD of the reply is the length in characters. One more is allocated for the terminator
    // that SB_GETTEXTW writes, and resize drops it again.
    const auto length = LOWORD(SendMessageW(statusBar, SB_GETTEXTLENGTHW, panel, 0));
    std::wstring text(length + 1u, L'\0');
    SendMessageW(statusBar, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

/// The hint the tooltip shows for `control`; nullopt when it has none.
std::optional<std::wstring> hintOf(const TForm1& form, HWND control)
{
    wchar_t text[256] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = form.handle();
    // A tool is looked up by the form's handle, with the control's handle as its id. A control
    // that was never registered makes TTM_GETTOOLINFOW return FALSE, and so nullopt.
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    if (!SendMessageW(form.hints(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
        return std::nullopt;
    tool.lpszText = text;
    SendMessageW(form.hints(), TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return std::wstring(text);
}

/// The control drawn into a bitmap of its own, as its pixels in 0x00RRGGBB.
std::vector<std::uint32_t> pixelsOf(HWND control, SIZE& size)
{
    RECT client;
    GetClientRect(control, &client);
    size = {client.right, client.bottom};
    BITMAPINFO info{};
    // A negative height makes the bitmap top-down, so pixels run from the control's top row. With
    // 32 bits per pixel, each pixel is one uint32 with red, green and blue in its low three bytes.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // The control paints its client area into the memory DC, so the pixels are its own drawing,
    // whatever lies over it on screen.
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // Pending drawing must reach the section's bits before they are copied.
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + size.cx * size.cy);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The unused top byte is cleared, so pixels compare equal with the values rgb() gives.
    for (std::uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

std::uint32_t rgb(Colour colour)
{
    // Red 255, green 128 and blue 0 give 0x00FF8000, the same layout as the pixels from pixelsOf.
    return static_cast<std::uint32_t>(colour.red << 16 | colour.green << 8 | colour.blue);
}

/// Runs `action` at the window's first handling of its messages after now: inside a run, that
/// is the run's first look at the window.
void atFirstLook(std::function<void()> action)
{
    // The slot is static because the timer callback is a plain function with no captures. A second
    // call before the timer fires replaces the pending action.
    static std::function<void()> pending;
    pending = std::move(action);
    // The timer belongs to the thread, not a window, and waits zero. The callback kills its timer
    // first, so it runs once, and empties the slot before running the action.
    SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        std::function<void()> now = std::move(pending);
        pending = nullptr;
        if (now)
            now();
    });
    // The run's first look comes at once after the click, before a timer's shortest wait: the
    // timer is made due first, so that the first look's PeekMessageW finds it. Nothing handles
    // messages in between, so this waits for the clock, not for another thread.
    Sleep(5 * USER_TIMER_MINIMUM);
}

// Base fixture for the window tests: a scratch folder per test, plus every message box the window
// tries to show, captured instead of shown.
class Win32WindowTest : public ::testing::Test {
protected:
    TempDir m_dir;
    std::vector<ShownMessage> m_shown;

    void SetUp() override
    {
        // No test ever waits on a dialog, and each can check the icon, caption and text that would
        // have been shown.
        setMessageBoxHandler([this](UINT icon, const std::string& caption, const std::string& text) {
            m_shown.push_back({icon, caption, text});
        });
    }

    void TearDown() override
    {
        // The handler captures this, so it is removed before the fixture goes away.
        setMessageBoxHandler({});
        // A window destroyed asks the thread's loop to end, as it does in the program; the next
        // test's run would read that as the end of the program.
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    std::unique_ptr<TForm1> openWindow()
    {
        // The form works in the test's scratch folder. It reads the lists written or copied there
        // and writes its out folder there.
        auto form = std::make_unique<TForm1>(WorkFolder{m_dir.path()});
        // The window is shown, brought to the foreground and painted at once, so focus, hit
        // testing and drawing behave as they do for a window a user sees.
        ShowWindow(form->handle(), SW_SHOWNORMAL);
        SetForegroundWindow(form->handle());
        UpdateWindow(form->handle());
        return form;
    }

    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        // Joined as caption|text, so one vector comparison checks both the order and the wording
        // of the messages.
        for (const ShownMessage& message : m_shown)
            texts.push_back(message.caption + '|' + message.text);
        return texts;
    }

    /// Clicks sbStart as a mouse would, through the button; returns once the run is over.
    static void clickStart(const TForm1& form) { SendMessageW(form.control(Control::sbStart), BM_CLICK, 0, 0); }
};

} // namespace

// Beside the layout, where GoogleTest looks for it, so that a failing row is named.
void PrintTo(const ControlLayout& layout, std::ostream* out)
{
    *out << layout.name;
}

namespace {

// One test per row of kWindowLayout.controls, with the row as the parameter.
class ControlLayoutTest : public Win32WindowTest, public ::testing::WithParamInterface<ControlLayout> {};

TEST_P(ControlLayoutTest, holdsItsRowOfTheTable)
{
    const ControlLayout& layout = GetParam();
    // The fixture's lists are copied first, so the window opens without a missing-list message.
    copyListFiles(kSmallFixture, m_dir.path());
    auto form = openWindow();
    const HWND control = form->control(layout.control);
    ASSERT_TRUE(IsWindow(control));
    EXPECT_EQ(GetParent(control), form->handle());

    const RECT place = placeOf(control);
    EXPECT_EQ(place.left, layout.rect.left);
    EXPECT_EQ(place.top, layout.rect.top);
    // A label counts as sized to its text when the table gives it a colour. Every other control
    // must have the table's width and height exactly.
    const bool sizedToText = layout.kind == ControlKind::label && layout.colour.has_value();
    if (sizedToText) {
        // The count labels size themselves to their text.
        const HDC dc = GetDC(control);
        // The control's own font is selected into the DC, so the measured extent matches the text
        // as the control draws it.
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        SIZE text{};
        const std::wstring shown = windowText(control);
        GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &text);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        EXPECT_EQ(place.right - place.left, text.cx);
        EXPECT_EQ(place.bottom - place.top, text.cy);
    } else {
        EXPECT_EQ(place.right - place.left, layout.rect.width);
        EXPECT_EQ(place.bottom - place.top, layout.rect.height);
        // Only buttons, labels and the check box carry their table text as window text.
        if (layout.kind == ControlKind::speedButton || layout.kind == ControlKind::label
            || layout.kind == ControlKind::checkBox) {
            EXPECT_EQ(windowText(control), wideText(layout.text));
        }
    }

    // The window class each kind must have. The names are compared without regard to case.
    const std::pair<ControlKind, const wchar_t*> classes[] = {
        {ControlKind::speedButton, L"TSpeedButton"}, {ControlKind::label, L"Static"},
        {ControlKind::progressBar, PROGRESS_CLASSW}, {ControlKind::listBox, L"ListBox"},
        {ControlKind::statusBar, STATUSCLASSNAMEW},  {ControlKind::checkBox, L"Button"}};
    for (const auto& [kind, name] : classes) {
        if (kind == layout.kind) {
            EXPECT_EQ(_wcsicmp(className(control).c_str(), name), 0) << utf8Text(className(control));
        }
    }

    const LOGFONTW font = fontOf(control);
    // A row without a font of its own takes the window's font. lfHeight is negative because the
    // table gives a character height, not a cell height.
    const FontLayout expected = layout.font.value_or(kWindowLayout.font);
    EXPECT_EQ(font.lfHeight, -expected.height);
    EXPECT_EQ(font.lfWeight, expected.bold ? FW_BOLD : FW_NORMAL);
    EXPECT_EQ(std::wstring(font.lfFaceName), wideText(kWindowLayout.fontFamily));

    const std::optional<std::wstring> hint = hintOf(*form, control);
    // A row with an empty hint must have no tool at all, not a tool with empty text.
    if (layout.hint.empty())
        EXPECT_FALSE(hint.has_value());
    else
        EXPECT_EQ(hint, wideText(layout.hint));

    // Only the lists and the check box take the keyboard focus.
    const bool tabStop = GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP;
    EXPECT_EQ(tabStop, layout.kind == ControlKind::listBox || layout.kind == ControlKind::checkBox);
}

INSTANTIATE_TEST_SUITE_P(EveryControl, ControlLayoutTest, ::testing::ValuesIn(kWindowLayout.controls), CaseName());

TEST_F(Win32WindowTest, theWindowIsFixedWithSystemMenuAndMinimizeOnly)
{
    auto form = openWindow();
    EXPECT_EQ(className(form->handle()), L"TForm1");
    EXPECT_EQ(windowText(form->handle()), wideText(kWindowLayout.caption));
    RECT client;
    // The client area, not the frame, has the table's width and height.
    GetClientRect(form->handle(), &client);
    EXPECT_EQ(client.right, kWindowLayout.rect.width);
    EXPECT_EQ(client.bottom, kWindowLayout.rect.height);
    RECT frame;
    GetWindowRect(form->handle(), &frame);
    // The frame's outer corner, in screen coordinates, sits at the table's left and top.
    EXPECT_EQ(frame.left, kWindowLayout.rect.left);
    EXPECT_EQ(frame.top, kWindowLayout.rect.top);
    const LONG style = GetWindowLongW(form->handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    // A fixed window: no maximize box and no sizing frame.
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(fontOf(form->control(Control::lbFams)).lfHeight, -kWindowLayout.font.height);
}

TEST_F(Win32WindowTest, textsAreDrawnInTheirColours)
{
    auto form = openWindow();
    // The labels' colours are what the window gives them to draw with.
    for (const ControlLayout& layout : kWindowLayout.controls) {
        if (layout.kind != ControlKind::label)
            continue;
        // The form's handler sets the text colour on the DC it is given. A memory DC lets the test
        // read that colour back without any painting.
        const HDC dc = CreateCompatibleDC(nullptr);
        SendMessageW(form->handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(form->control(layout.control)));
        const COLORREF colour = GetTextColor(dc);
        DeleteDC(dc);
        // Labels without a colour in the table are not checked.
        if (layout.colour) {
            EXPECT_EQ(colour, RGB(layout.colour->red, layout.colour->green, layout.colour->blue)) << layout.name;
        }
    }
    // The speed buttons draw their own texts: their colours are in their pixels.
    for (const Control button : {Control::sbStart, Control::sbCancel}) {
        SIZE size;
        const std::vector<std::uint32_t> pixels = pixelsOf(form->control(button), size);
        const std::uint32_t colour = rgb(*layoutOf(button).colour);
        // More than 20 pixels of the button's own colour show its text drawn in it. No pixel of
        // the other button's colour shows the two colours are not swapped.
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), colour), 20) << layoutOf(button).name;
        const std::uint32_t other = rgb(*layoutOf(button == Control::sbStart ? Control::sbCancel : Control::sbStart).colour);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), other), 0) << layoutOf(button).name;
    }
}

TEST_F(Win32WindowTest, theStatusBarHasItsFourCentredPanels)
{
    auto form = openWindow();
    const HWND bar = form->control(Control::StatusBar1);
    // There is room for eight edges, more than the panels, so a surplus part would show in the
    // count SB_GETPARTS returns.
    int edges[8] = {};
    ASSERT_EQ(SendMessageW(bar, SB_GETPARTS, std::size(edges), reinterpret_cast<LPARAM>(edges)),
              static_cast<LRESULT>(kStatusPanels.size()));
    int right = 0;
    for (std::size_t panel = 0; panel < kStatusPanels.size(); ++panel) {
        // Each edge is a running sum of widths. For example, widths of 200 and 100 put the first
        // two edges at 200 and 300.
        right += kStatusPanels[panel].width;
        EXPECT_EQ(edges[panel], right);
        // A leading tab centres the text.
        EXPECT_EQ(panelText(bar, panel), L"\t" + wideText(kStatusPanels[panel].text));
    }
}

TEST_F(Win32WindowTest, theStartButtonCoversTheCancelButton)
{
    auto form = openWindow();
    const HWND start = form->control(Control::sbStart);
    const HWND cancel = form->control(Control::sbCancel);
    const RECT startPlace = placeOf(start);
    const RECT cancelPlace = placeOf(cancel);
    RECT both;
    IntersectRect(&both, &startPlace, &cancelPlace);
    // The intersection equals the cancel button's rectangle only when the start button covers it
    // completely.
    EXPECT_TRUE(EqualRect(&both, &cancelPlace));
    const POINT points[] = {{cancelPlace.left, cancelPlace.top},
                            {(cancelPlace.left + cancelPlace.right) / 2, (cancelPlace.top + cancelPlace.bottom) / 2},
                            {cancelPlace.right - 1, cancelPlace.bottom - 1}};
    // At the top-left corner, the centre and the bottom-right pixel, the topmost visible child is
    // the start button.
    for (const POINT point : points)
        EXPECT_EQ(ChildWindowFromPointEx(form->handle(), point, CWP_SKIPINVISIBLE), start);
    ShowWindow(start, SW_HIDE);
    // Once start is hidden, as it is during a run, cancel is the control under the same point.
    EXPECT_EQ(ChildWindowFromPointEx(form->handle(), points[1], CWP_SKIPINVISIBLE), cancel);
}

TEST_F(Win32WindowTest, theFocusGoesThroughTheListsAndTheCheckBox)
{
    auto form = openWindow();
    // The first list holds the focus as soon as the window opens.
    EXPECT_EQ(GetFocus(), form->control(Control::lbFams));
    std::vector<std::string> order;
    HWND control = form->control(Control::lbFams);
    // Five steps starting from lbFams. Each control is named by the layout row owning its handle,
    // so the fifth step must come back round to lbFams.
    for (int i = 0; i < 5; ++i) {
        for (const ControlLayout& layout : kWindowLayout.controls) {
            if (form->control(layout.control) == control)
                order.push_back(layout.name);
        }
        control = GetNextDlgTabItem(form->handle(), control, FALSE);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"lbFams", "lbNames", "lbotch", "cbLog", "lbFams"}));
}

TEST_F(Win32WindowTest, startShowsTheListsAndTheirSizes)
{
    writeListFile(m_dir.path() / "fams.txt", {toCp1251("Иванов"), toCp1251("смирнов"), toCp1251("Ёлкин")});
    // An empty line is still an entry: names.txt has four lines, one of them empty, and its count
    // shows 4.
    writeListFile(m_dir.path() / "names.txt", {toCp1251("Иван"), "", toCp1251("Пётр"), toCp1251("Анна")});
    writeListFile(m_dir.path() / "otch.txt", std::vector<std::string>(5, toCp1251("Ильич")));
    auto form = openWindow();
    // All three lists opened, so no message was shown.
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(windowText(form->control(Control::lFamsCount)), L"3");
    EXPECT_EQ(windowText(form->control(Control::lNamesCount)), L"4");
    EXPECT_EQ(windowText(form->control(Control::lPatronymicCount)), L"5");
    EXPECT_EQ(SendMessageW(form->control(Control::lbFams), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(form->control(Control::lbNames), LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(form->control(Control::lbotch), LB_GETITEMHEIGHT, 0, 0), kListItemHeight);
    EXPECT_EQ(SendMessageW(form->control(Control::cbLog), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(Win32WindowTest, aMillionNamesAreShownAtOnce)
{
    writeListFile(m_dir.path() / "fams.txt", std::vector<std::string>(1'000'000, toCp1251("Иванов")));
    // A million entries in one list and the other two empty, so only the list's own size is timed.
    writeListFile(m_dir.path() / "names.txt", {});
    writeListFile(m_dir.path() / "otch.txt", {});
    auto form = openWindow();
    const auto before = std::chrono::steady_clock::now();
    // Scrolling near the end makes the list draw items there. The scroll and the repaint are timed
    // together.
    SendMessageW(form->control(Control::lbFams), LB_SETTOPINDEX, 999'990, 0);
    UpdateWindow(form->handle());
    // A list box of its own strings would take seconds to fill; one without takes none.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(SendMessageW(form->control(Control::lbFams), LB_GETCOUNT, 0, 0), 1'000'000);
    EXPECT_EQ(windowText(form->control(Control::lFamsCount)), L"1000000");
}

struct EntryCase {
    const char* name;
    std::string entry;
    std::wstring shown;
};

void PrintTo(const EntryCase& entry, std::ostream* out)
{
    *out << entry.name;
}

class ShownEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ShownEntryTest, isTheEntryAsAListBoxShowsIt)
{
    // shownEntry turns an entry's bytes into the wide text the list box draws.
    EXPECT_EQ(shownEntry(GetParam().entry), GetParam().shown);
}

// Up to 255 characters pass whole. A longer entry is cut to 255 and followed by an ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Entries, ShownEntryTest,
    ::testing::Values(EntryCase{"cyrillic", toCp1251("Ёлкин-Щукин ё"), L"Ёлкин-Щукин ё"},
                      EntryCase{"empty", "", L""},
                      // 0x98 has no character in the code page; control characters have no form.
                      EntryCase{"undefinedAndControl", "a\x98\x01\x7F" "b", L"a\uFFFD\uFFFD\uFFFDb"},
                      EntryCase{"upToACombination", std::string(255, 'y'), std::wstring(255, L'y')},
                      EntryCase{"longerThanACombination", std::string(10'000, 'x'), std::wstring(255, L'x') + L"\u2026"}),
    CaseName());

TEST_F(Win32WindowTest, aMissingListIsReportedBeforeTheWindow)
{
    // otch.txt is never written, so opening the window must report it.
    writeListFile(m_dir.path() / "fams.txt", {toCp1251("Иванов")});
    writeListFile(m_dir.path() / "names.txt", {toCp1251("Иван")});
    auto form = openWindow();
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].icon, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(m_shown[0].caption, "Morvane");
    // rfind at position 0 checks only the start of the text, so anything may follow the quoted
    // path, but the text must still end with a period.
    EXPECT_EQ(m_shown[0].text.rfind("Cannot open file \"" + pathText(m_dir.path() / "otch.txt") + "\".", 0), 0u)
        << m_shown[0].text;
    EXPECT_EQ(m_shown[0].text.back(), '.');
    // The lists that did open are still shown, and the missing one counts 0.
    EXPECT_EQ(windowText(form->control(Control::lFamsCount)), L"1");
    EXPECT_EQ(windowText(form->control(Control::lPatronymicCount)), L"0");
}

TEST_F(Win32WindowTest, startRunsTheSearch)
{
    copyListFiles(kSmallFixture, m_dir.path());
    auto form = openWindow();
    bool seenInside = false;
    // This is checked inside the run, at its first look at the window: start is hidden, cancel is
    // shown and the check box is disabled.
    atFirstLook([&] {
        seenInside = true;
        EXPECT_FALSE(IsWindowVisible(form->control(Control::sbStart)));
        EXPECT_TRUE(IsWindowVisible(form->control(Control::sbCancel)));
        EXPECT_FALSE(IsWindowEnabled(form->control(Control::cbLog)));
    });
    // BM_CLICK returns only when the run is over, so everything below sees the finished state.
    clickStart(*form);

    EXPECT_TRUE(seenInside);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Поиск завершен|Поиск соответствий завершен"}));
    EXPECT_EQ(m_shown.at(0).icon, static_cast<UINT>(MB_ICONINFORMATION));
    const HWND bar = form->control(Control::StatusBar1);
    // The total of 4 is the sum of the three method counts, 2 + 1 + 1.
    EXPECT_EQ(panelText(bar, 0), L"\tНайдено соответствий: 4");
    EXPECT_EQ(panelText(bar, 1), L"\tМетодом 1:2");
    EXPECT_EQ(panelText(bar, 2), L"\tМетодом 2:1");
    EXPECT_EQ(panelText(bar, 3), L"\tМетодом 3:1");
    const HWND progress = form->control(Control::ProgressBar1);
    // PBM_GETRANGE with FALSE gives the upper limit, and a finished run leaves the bar there.
    EXPECT_EQ(SendMessageW(progress, PBM_GETPOS, 0, 0), SendMessageW(progress, PBM_GETRANGE, FALSE, 0));
    EXPECT_TRUE(IsWindowVisible(form->control(Control::sbStart)));
    EXPECT_TRUE(IsWindowEnabled(form->control(Control::cbLog)));
    // Each expected page is compared byte for byte. Pages the run writes beyond them are not
    // checked.
    for (const std::string& page : fileNames(kSmallFixture / "expected"))
        EXPECT_TRUE(readFile(m_dir.path() / "out" / page) == readFile(kSmallFixture / "expected" / page)) << page;
}

TEST_F(Win32WindowTest, theCheckBoxOffWritesNoLetterPages)
{
    copyListFiles(kSmallFixture, m_dir.path());
    auto form = openWindow();
    // A click turns off the check box, which starts checked.
    SendMessageW(form->control(Control::cbLog), BM_CLICK, 0, 0);
    ASSERT_EQ(SendMessageW(form->control(Control::cbLog), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    clickStart(*form);
    EXPECT_EQ(panelText(form->control(Control::StatusBar1), 0), L"\tНайдено соответствий: 4");
    // The matches are still counted and the summary is still written. Only the letter pages are
    // left out.
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "out" / letterFileName(0xC8)));
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() / "out" / "index.html"));
}

TEST_F(Win32WindowTest, aFileErrorDuringTheRunIsReported)
{
    copyListFiles(kSmallFixture, m_dir.path());
    // A file named out stands where the run must create its folder.
    writeFile(m_dir.path() / "out", "a file where the folder should be");
    auto form = openWindow();
    clickStart(*form);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].icon, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(m_shown[0].caption, "Morvane");
    EXPECT_EQ(m_shown[0].text.rfind("Cannot create folder", 0), 0u) << m_shown[0].text;
    // After the error, the window is back in its idle state, ready for another start.
    EXPECT_TRUE(IsWindowVisible(form->control(Control::sbStart)));
    EXPECT_TRUE(IsWindowEnabled(form->control(Control::cbLog)));
}

TEST_F(Win32WindowTest, noSecondRunStartsInsideTheFirst)
{
    // The slow lists keep the run going long enough for the inner click to land inside it.
    writeSlowLists(m_dir.path());
    auto form = openWindow();
    bool returned = false;
    atFirstLook([&] {
        // A click that reaches the hidden start button comes back at once...
        clickStart(*form);
        returned = true;
        SendMessageW(form->control(Control::sbCancel), BM_CLICK, 0, 0);
    });
    clickStart(*form);
    EXPECT_TRUE(returned);
    // ...and the one run ends with one closing message.
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Поиск завершен|Поиск соответствий завершен"}));
}

/// The window's context menu as it was seen while open.
struct SeenMenu {
    // Whether the system popup was found open and visible. If not, the other fields stay empty.
    bool open = false;
    POINT at{};
    // texts and enabled run in parallel, one element per menu item, in menu order.
    std::vector<std::wstring> texts;
    std::vector<bool> enabled;
};

enum class MenuOpening { rightButton, menuKey };

/// Opens the window's context menu as a right click on the window's face or the menu key on the
/// focused list does, reads it while it is open, presses `keys` in it and returns once it is
/// closed and what was chosen has been handled.
SeenMenu useContextMenu(TForm1& form, MenuOpening opening, std::vector<WORD> keys)
{
    SeenMenu seen;
    atFirstLook([&] {
        // #32768 is the system window class of an open popup menu.
        const HWND popup = FindWindowW(L"#32768", nullptr);
        seen.open = popup && IsWindowVisible(popup);
        if (!seen.open)
            return;
        RECT rect;
        GetWindowRect(popup, &rect);
        // The popup's top-left corner, in screen coordinates.
        seen.at = {rect.left, rect.top};
        const HMENU menu = form.contextMenu();
        for (int place = 0; place < GetMenuItemCount(menu); ++place) {
            const auto item = static_cast<UINT>(place);
            wchar_t text[128];
            seen.texts.emplace_back(text, static_cast<std::size_t>(GetMenuStringW(menu, item, text, 128, MF_BYPOSITION)));
            seen.enabled.push_back(!(GetMenuState(menu, item, MF_BYPOSITION) & MF_GRAYED));
        }
        // The menu's loop reads the keys from the queue, as it reads the keyboard's.
        for (const WORD key : keys) {
            PostMessageW(popup, WM_KEYDOWN, key, 0);
            PostMessageW(popup, WM_KEYUP, key, 0);
        }
        // With no keys to press, the menu is closed directly, so the call never waits on a menu
        // left open.
        if (keys.empty())
            EndMenu();
    });
    if (opening == MenuOpening::rightButton) {
        // The window's own handling of the button turns its release into the menu's request.
        SendMessageW(form.handle(), WM_RBUTTONUP, 0, MAKELPARAM(256, 345));
    } else {
        // The menu key has no point: the focused control asks its parent for the menu.
        SendMessageW(form.control(Control::lbFams), WM_CONTEXTMENU,
                     reinterpret_cast<WPARAM>(form.control(Control::lbFams)), MAKELPARAM(-1, -1));
    }
    // The chosen command is posted to the window once the menu has closed.
    MSG message;
    // Every message left in the queue is dispatched through the form, including the command the
    // menu posted.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        form.dispatch(message);
    return seen;
}

class ContextMenuTest : public Win32WindowTest, public ::testing::WithParamInterface<MenuOpening> {
protected:
    std::vector<std::filesystem::path> m_opened;

    void SetUp() override
    {
        Win32WindowTest::SetUp();
        // Each opening is recorded instead of performed and reported as successful.
        setDesktopOpener([this](const std::filesystem::path& path) {
            m_opened.push_back(path);
            return true;
        });
    }

    void TearDown() override
    {
        setDesktopOpener({});
        Win32WindowTest::TearDown();
    }

    /// Where the menu opens: at the click, or at the focused list.
    static POINT expectedCorner(const TForm1& form, MenuOpening opening)
    {
        // The same client point that useContextMenu sends with WM_RBUTTONUP, turned into screen
        // coordinates.
        POINT at{256, 345};
        if (opening == MenuOpening::rightButton) {
            ClientToScreen(form.handle(), &at);
            return at;
        }
        RECT rect;
        // Opened by the menu key, the menu sits at the focused list's top-left corner.
        GetWindowRect(form.control(Control::lbFams), &rect);
        return {rect.left, rect.top};
    }
};

TEST_P(ContextMenuTest, opensTheListsFolder)
{
    copyListFiles(kSmallFixture, m_dir.path());
    auto form = openWindow();
    // Down and then Enter choose the first item, the lists folder.
    const SeenMenu seen = useContextMenu(*form, GetParam(), {VK_DOWN, VK_RETURN});
    ASSERT_TRUE(seen.open);
    const POINT corner = expectedCorner(*form, GetParam());
    EXPECT_EQ(seen.at.x, corner.x);
    EXPECT_EQ(seen.at.y, corner.y);
    EXPECT_EQ(seen.texts, (std::vector<std::wstring>{wideText(kOpenListsFolderText), wideText(kOpenResultsPageText)}));
    // No run has written the results page yet.
    EXPECT_EQ(seen.enabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_opened, (std::vector<std::filesystem::path>{m_dir.path()}));
    EXPECT_TRUE(m_shown.empty());
}

TEST_P(ContextMenuTest, opensTheResultsPageOnceARunHasWrittenIt)
{
    copyListFiles(kSmallFixture, m_dir.path());
    auto form = openWindow();
    clickStart(*form);
    // The run's closing message is cleared, so only what the menu causes is checked.
    m_shown.clear(); // the closing message
    // Two Downs reach the second item, which the run has now enabled.
    const SeenMenu seen = useContextMenu(*form, GetParam(), {VK_DOWN, VK_DOWN, VK_RETURN});
    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.enabled, (std::vector<bool>{true, true}));
    EXPECT_EQ(m_opened, (std::vector<std::filesystem::path>{m_dir.path() / "out" / "index.html"}));
    EXPECT_TRUE(m_shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Openings, ContextMenuTest, ::testing::Values(MenuOpening::rightButton, MenuOpening::menuKey),
                         [](const ::testing::TestParamInfo<MenuOpening>& opening) {
                             return opening.param == MenuOpening::rightButton ? "rightButton" : "menuKey";
                         });

TEST_F(Win32WindowTest, withoutAProgramToOpenItTheFolderIsNamed)
{
    // The opener reports failure, so the window must fall back to telling the user.
    setDesktopOpener([](const std::filesystem::path&) { return false; });
    auto form = openWindow();
    m_shown.clear(); // the missing lists
    useContextMenu(*form, MenuOpening::rightButton, {VK_DOWN, VK_RETURN});
    setDesktopOpener({});
    // A warning names the folder that could not be opened.
    ASSERT_EQ(shownTexts(), (std::vector<std::string>{"Morvane|Не удалось открыть " + pathText(m_dir.path())}));
    EXPECT_EQ(m_shown[0].icon, static_cast<UINT>(MB_ICONWARNING));
}

struct StopCase {
    // An index into slowShapes(), and whether the stop comes from closing the window rather than
    // from cancel.
    std::size_t shape;
    bool byClosing;
};

void PrintTo(const StopCase& stop, std::ostream* out)
{
    *out << slowShapes()[stop.shape].name << (stop.byClosing ? ", window closed" : ", cancel clicked");
}

class StoppingTest : public Win32WindowTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppingTest, stopsALongRunAtOnce)
{
    const StopCase stop = GetParam();
    writeSlowLists(m_dir.path(), slowShapes()[stop.shape]);
    auto form = openWindow();
    const HWND window = form->handle();
    // Set only if the window handles its messages during the run. It records the moment just
    // before the stop is asked for.
    std::optional<std::chrono::steady_clock::time_point> stoppedAt;
    atFirstLook([&] {
        stoppedAt = std::chrono::steady_clock::now();
        if (stop.byClosing)
            SendMessageW(window, WM_CLOSE, 0, 0);
        else
            SendMessageW(form->control(Control::sbCancel), BM_CLICK, 0, 0);
    });
    const HWND progress = form->control(Control::ProgressBar1);
    clickStart(*form);
    ASSERT_TRUE(stoppedAt.has_value()) << "the window handled its messages during the run";
    const auto msToStop =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *stoppedAt).count();
    // The time from the request until BM_CLICK returns, that is until the run has ended.
    EXPECT_LT(msToStop, 500) << msToStop << " ms to stop";
    EXPECT_TRUE(readFile(m_dir.path() / "out" / "index.html").ends_with("</body></html>\r\n"))
        << "the summary is written after a stop";
    if (stop.byClosing) {
        EXPECT_TRUE(m_shown.empty()) << "no closing message for a window that is closing";
        EXPECT_FALSE(IsWindow(window)) << "the window closes once the run has stopped";
        MSG quit;
        // The WM_QUIT that a destroyed window posts must be there, and this removes it before
        // TearDown.
        EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "closing the window ends the program";
    } else {
        // Below the range's upper limit means the run stopped before its last surname.
        EXPECT_LT(SendMessageW(progress, PBM_GETPOS, 0, 0), SendMessageW(progress, PBM_GETRANGE, FALSE, 0))
            << "stopped before the last surname";
        EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Поиск завершен|Поиск соответствий завершен"}));
        EXPECT_TRUE(IsWindowVisible(window));
    }
}

std::vector<StopCase> stopCases()
{
    std::vector<StopCase> cases;
    for (std::size_t shape = 0; shape < slowShapes().size(); ++shape) {
        cases.push_back({shape, false});
        cases.push_back({shape, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SlowShapes, StoppingTest, ::testing::ValuesIn(stopCases()),
                         [](const ::testing::TestParamInfo<StopCase>& caseInfo) {
                             // Test names join the shape's name with how it was stopped.
                             return std::string(slowShapes()[caseInfo.param.shape].name)
                                    + (caseInfo.param.byClosing ? "_windowClosed" : "_cancelClicked");
                         });

struct FolderCase {
    // Whether otch.txt lies beside the program, whether the samples folder exists, and whether the
    // beside folder must be chosen.
    const char* name;
    bool listBeside;
    bool samplesBeside;
    bool expectBeside;
};

void PrintTo(const FolderCase& folder, std::ostream* out)
{
    *out << folder.name;
}

class WorkFolderTest : public ::testing::TestWithParam<FolderCase> {};

// Wine's folders may all be written to: the rule is held here where it does not hang on that.
TEST_P(WorkFolderTest, isBesideTheProgramOrTheUsersOwn)
{
    const FolderCase folder = GetParam();
    // A scratch folder of its own, because this test has no window fixture.
    TempDir scratch;
    // An installation of its own, whose samples lie where the program looks for them.
    const std::filesystem::path program = scratch.path() / "prefix" / "bin";
    std::filesystem::create_directories(program);
    if (folder.listBeside)
        writeListFile(program / "otch.txt", {"x"});
    // Normalized, so the comparison with chooseWorkFolder's result does not depend on how the
    // relative part is spelled.
    const std::filesystem::path samples = (program / MORVANE_SAMPLES_FROM_BIN).lexically_normal();
    if (folder.samplesBeside)
        std::filesystem::create_directories(samples);
    const WorkFolder chosen = chooseWorkFolder(program);
    // With no list beside the program and no samples, the program's folder is used. A list beside
    // it wins even when samples exist. Samples alone send the work to the user's folder, filled
    // from them.
    if (folder.expectBeside) {
        EXPECT_EQ(chosen.path, program);
        EXPECT_TRUE(chosen.samples.empty());
    } else {
        EXPECT_EQ(chosen.path, userDataFolder());
        EXPECT_EQ(chosen.samples, samples);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, WorkFolderTest,
                         ::testing::Values(FolderCase{"writableNoLists", false, false, true},
                                           FolderCase{"aListBeside", true, true, true},
                                           FolderCase{"installed", false, true, false}),
                         CaseName());

// The user's folder is filled in at every start of an installed window: from the second on, its
// lists are there already.
TEST(PrepareWorkFolder, fillsInWhatIsMissingAndReplacesNothing)
{
    TempDir scratch;
    const std::filesystem::path samples = scratch.path() / "samples";
    const std::filesystem::path own = scratch.path() / "own";
    std::filesystem::create_directories(samples);
    std::filesystem::create_directories(own);
    copyListFiles(kSmallFixture, samples);
    writeListFile(own / "names.txt", {"my own"});

    // Called twice: the second call must change nothing the first one left.
    prepareWorkFolder({own, samples});
    prepareWorkFolder({own, samples});

    // A list already present is kept as it is, and the missing ones are copied from the samples.
    EXPECT_EQ(readFile(own / "names.txt"), "my own\r\n");
    EXPECT_TRUE(readFile(own / "fams.txt") == readFile(kSmallFixture / "fams.txt"));
    EXPECT_TRUE(readFile(own / "otch.txt") == readFile(kSmallFixture / "otch.txt"));
}

TEST(UserDataFolder, isMorvaneInTheLocalApplicationData)
{
    // LOCALAPPDATA must be set on the test machine for the expectation to mean anything.
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(userDataFolder(), std::filesystem::path(local) / "Morvane");
}

TEST(ProgramFolder, isTheFolderOfTheRunningProgram)
{
    wchar_t name[MAX_PATH];
    GetModuleFileNameW(nullptr, name, MAX_PATH);
    EXPECT_EQ(programFolder(), std::filesystem::path(name).parent_path());
    // Writing is allowed to a fresh scratch folder, and not to a path that does not exist.
    EXPECT_TRUE(mayWriteTo(TempDir().path()));
    EXPECT_FALSE(mayWriteTo(TempDir().path() / "missing"));
}

} // namespace
} // namespace morvane
