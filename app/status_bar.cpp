/*
 * Lays the panels side by side from the left, each starting where the one before ended; only their
 * heights follow the bar's resizes.
 */
#include "app/status_bar.h"

namespace morvane {

StatusBar::StatusBar(const std::array<int, kPanelCount>& widths, QWidget* parent)
    : QWidget(parent)
{
    int left = 0;
    for (std::size_t i = 0; i < kPanelCount; ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        panel->setGeometry(left, 0, widths[i], height());
        m_panels[i] = panel;
        // Widths of 100 and then 50 put the second panel at x 100.
        left += widths[i];
    }
}

void StatusBar::resizeEvent(QResizeEvent*)
{
    for (QLabel* panel : m_panels)
        panel->resize(panel->width(), height());
}

} // namespace morvane
