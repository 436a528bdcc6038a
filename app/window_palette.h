#pragma once

// The colours and the typeface the window was designed against. The window and its message boxes
// set them on themselves, so that a dark desktop theme cannot put the designed text colours (the
// teal start button, the navy counts) on a dark ground, and a box reads in the window's face.

#include <QFont>
#include <QPalette>

namespace morvane {

/// A light palette with every role of every group set: grey button faces, white list boxes,
/// black text.
QPalette windowPalette();

/// The window's typeface, MS Sans Serif or a sans serif of its widths, `pixelHeight` pixels high:
/// the layout is fixed in pixels.
QFont windowFont(int pixelHeight, bool bold = false);

} // namespace morvane
