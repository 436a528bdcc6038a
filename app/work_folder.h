#pragma once

// The work-folder rule is the desktop room's, shared with the Win32 window; the Qt window's
// users have named it from here.
#include "desktop/work_folder.h"
