#pragma once

// The window's speed buttons: flat buttons that draw their text in a colour of their own and
// answer the mouse only, never taking the keyboard focus. They tell their parent of a click as
// a push button does (WM_COMMAND with BN_CLICKED) and take BM_CLICK.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace morvane {

inline constexpr const wchar_t* kSpeedButtonClass = L"TSpeedButton";

/// Registers the class once per process.
void registerSpeedButtonClass(HINSTANCE instance);

/// A speed button's text colour is passed as the creation parameter: CreateWindowExW's last
/// argument points to a COLORREF.
HWND createSpeedButton(HWND parent, int id, RECT rect, const wchar_t* text, COLORREF colour);

} // namespace morvane
