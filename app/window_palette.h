#pragma once

// The colours the window was designed against. The window and its message boxes set them on
// themselves, so that a dark desktop theme cannot put the designed text colours (the teal start
// button, the navy counts) on a dark ground.

#include <QPalette>

namespace morvane {

/// A light palette with every role of every group set: grey button faces, white list boxes,
/// black text.
QPalette windowPalette();

} // namespace morvane
