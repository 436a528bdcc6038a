#pragma once

// The window's layout as data: every front end that draws the window (the Qt window, the Win32
// window) builds itself from this table, and their tests hold the real controls to it.
// Rectangles are pixels in the client area at 96 dpi; texts are UTF-8.

#include <array>
#include <optional>
#include <string_view>

namespace morvane {

enum class ControlKind { speedButton, label, progressBar, listBox, statusBar, checkBox };

struct Rect {
    int left, top, width, height;
};

struct Colour {
    int red, green, blue;
};

/// A font of the window's family, "MS Sans Serif", by its character height in pixels.
struct FontLayout {
    int height;
    bool bold;
};

/// The window's controls, in their creation order: later ones lie above earlier ones.
enum class Control {
    sbCancel,
    sbStart,
    Label1,
    Label2,
    Label3,
    lFamsCount,
    lNamesCount,
    lPatronymicCount,
    ProgressBar1,
    lbFams,
    lbNames,
    lbotch,
    StatusBar1,
    cbLog,
};
inline constexpr std::size_t kControlCount = 14;

struct ControlLayout {
    Control control;
    const char* name; // the name the control is known by
    ControlKind kind;
    Rect rect;
    std::string_view text{};
    /// Unset: the window's font.
    std::optional<FontLayout> font{};
    /// The text's colour; unset: the system's.
    std::optional<Colour> colour{};
    /// Shown when the mouse rests on the control.
    std::string_view hint{};
};

struct WindowLayout {
    const char* name;
    /// Where the window opens on the screen, and its client area.
    Rect rect;
    std::string_view caption;
    std::string_view fontFamily;
    FontLayout font;
    std::array<ControlLayout, kControlCount> controls;
};

inline constexpr Colour kRed{255, 0, 0};
inline constexpr Colour kTeal{0, 85, 85};
inline constexpr Colour kNavy{0, 0, 128};

inline constexpr WindowLayout kWindowLayout{
    "Form1",
    {284, 214, 730, 399},
    "Тот кто ищет 666, тот всегда найдёт 666",
    "MS Sans Serif",
    {11, false},
    {{
        {Control::sbCancel, "sbCancel", ControlKind::speedButton, {400, 328, 161, 33}, "Прервать поиск", FontLayout{16, true},
         kRed},
        {Control::sbStart, "sbStart", ControlKind::speedButton, {272, 328, 441, 33}, "Найти комбинации имён равные \"666\"",
         FontLayout{13, true}, kTeal, "Запуск поиска комбинаций имён, отчеств и фамилий которые дают число 666"},
        {Control::Label1, "Label1", ControlKind::label, {8, 16, 120, 13}, "Исходных фамилий:", FontLayout{11, true}},
        {Control::Label2, "Label2", ControlKind::label, {248, 16, 97, 13}, "Исходных имён:", FontLayout{11, true}},
        {Control::Label3, "Label3", ControlKind::label, {488, 16, 113, 13}, "Исходных отчеств:", FontLayout{11, true}},
        // The count labels size themselves to their text.
        {Control::lFamsCount, "lFamsCount", ControlKind::label, {136, 16, 9, 16}, "0", FontLayout{13, true}, kNavy},
        {Control::lNamesCount, "lNamesCount", ControlKind::label, {352, 16, 9, 16}, "0", FontLayout{13, true}, kNavy},
        {Control::lPatronymicCount, "lPatronymicCount", ControlKind::label, {608, 16, 9, 16}, "0", FontLayout{13, true},
         kNavy},
        {Control::ProgressBar1, "ProgressBar1", ControlKind::progressBar, {0, 368, 730, 12}},
        {Control::lbFams, "lbFams", ControlKind::listBox, {8, 40, 233, 281}, {}, {}, {}, "Список исходных фамилий"},
        {Control::lbNames, "lbNames", ControlKind::listBox, {248, 40, 233, 281}, {}, {}, {}, "Список исходных имён"},
        {Control::lbotch, "lbotch", ControlKind::listBox, {488, 40, 233, 281}, {}, {}, {}, "Список исходных отчеств"},
        {Control::StatusBar1, "StatusBar1", ControlKind::statusBar, {0, 380, 730, 19}},
        {Control::cbLog, "cbLog", ControlKind::checkBox, {8, 336, 233, 17}, "Создавать списки найденых имён", {}, {},
         "Создавать ли списки с именами которые = 666 ?"},
    }},
};

constexpr bool rowsInControlOrder()
{
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (kWindowLayout.controls[i].control != static_cast<Control>(i))
            return false;
    }
    return true;
}
static_assert(rowsInControlOrder(), "a control's row is found by its place in the table");

/// The row of `control`.
constexpr const ControlLayout& layoutOf(Control control)
{
    return kWindowLayout.controls[static_cast<std::size_t>(control)];
}

/// A list box's rows are this many pixels high.
inline constexpr int kListItemHeight = 13;
/// A list box shows an entry up to the bytes a Combination can hold and marks the rest with an
/// ellipsis.
inline constexpr std::size_t kShownEntryBytes = 255;

struct PanelLayout {
    int width;
    std::string_view text; // at start; the run writes its counts over it
};

/// The status bar's panels from the left, each with its text centred.
inline constexpr std::array<PanelLayout, 4> kStatusPanels{{
    {250, "Всего соответствий:"},
    {150, "Методом 1:"},
    {150, "Методом 2:"},
    {150, "Методом 3:"},
}};

/// The window's context menu, on a right click or the menu key: the lists' folder in the file
/// manager, and the results page in the browser, greyed until a run has written it.
inline constexpr std::string_view kOpenListsFolderText = "Открыть папку со списками";
inline constexpr std::string_view kOpenResultsPageText = "Открыть страницу результатов";
/// Followed by the path, when no program could open the folder or the page.
inline constexpr std::string_view kCannotOpenText = "Не удалось открыть ";

} // namespace morvane
