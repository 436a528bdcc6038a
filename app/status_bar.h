#pragma once

#include <QLabel>
#include <QWidget>

#include <array>

namespace morvane {

/// A status bar of panels with fixed widths and centred text, laid out from the left.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 4;

    StatusBar(const std::array<int, kPanelCount>& widths, QWidget* parent);

    void setPanelText(int panel, const QString& text) { m_panels.at(panel)->setText(text); }
    QString panelText(int panel) const { return m_panels.at(panel)->text(); }
    QLabel* panel(int panel) const { return m_panels.at(panel); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QLabel*, kPanelCount> m_panels{};
};

} // namespace morvane
