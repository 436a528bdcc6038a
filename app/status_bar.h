#pragma once

#include <QLabel>
#include <QWidget>

#include <array>

namespace morvane {

/// A status bar of panels with fixed widths and centred text, laid out from the left.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kPanelCount = 4;

    StatusBar(const std::array<int, kPanelCount>& widths, QWidget* parent);

    void setPanelText(std::size_t panel, const QString& text) { m_panels.at(panel)->setText(text); }
    QString panelText(std::size_t panel) const { return m_panels.at(panel)->text(); }
    QLabel* panel(std::size_t panel) const { return m_panels.at(panel); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QLabel*, kPanelCount> m_panels{};
};

} // namespace morvane
