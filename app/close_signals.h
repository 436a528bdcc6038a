#pragma once

// The requests to end the program that the system sends a window: SIGTERM (a log-out, a kill)
// and SIGHUP (a closed terminal). A window that died of them would leave its pages without their
// closing lines; instead they close it as its close button does.

class QWidget;

namespace morvane {

/// From here on SIGTERM and SIGHUP close `window`: a run stops, writes its summary and the window
/// closes, which ends the program; an open message box is closed first. SIGXFSZ is ignored, so
/// that a write past the file-size limit fails as a write error and is reported as a full disk is.
void closeOnSignals(QWidget& window);

/// The signal that closed the window; 0 while none has come.
int closingSignal();

} // namespace morvane
