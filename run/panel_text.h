#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

/// A status panel's text, a label and a count, kept up to date in place: a count that grows by
/// one changes a digit or two instead of being written out anew.
class PanelText {
public:
    explicit PanelText(std::string label);

    /// Makes the text show `count`; false when it showed it already.
    bool show(std::int64_t count);
    /// Forgets the count, as a new run starts counting again.
    void reset();
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    std::size_t m_labelSize;
    std::int64_t m_count = 0; // the count the text shows; none is shown before the first
};

} // namespace morvane
