/*
 * Keeps a label and a count's digits in one string: show steps the digits in place when the count
 * grows by one, else rewrites them after the label.
 */
#include "run/panel_text.h"

#include "scoring/append_number.h"

namespace morvane {

PanelText::PanelText(std::string label)
    : m_text(std::move(label))
    , m_labelSize(m_text.size())
{
}

bool PanelText::show(std::int64_t count)
{
    if (count == m_count)
        return false;
    if (count == m_count + 1 && m_text.size() > m_labelSize) {
        // One more: add one to the digits at the end, carrying to the left.
        std::size_t digit = m_text.size();
        while (digit > m_labelSize && m_text[digit - 1] == '9')
            m_text[--digit] = '0';
        // Every digit was a 9: 99 has become 00, and a 1 before it makes 100.
        if (digit == m_labelSize)
            m_text.insert(m_labelSize, 1, '1');
        else
            ++m_text[digit - 1];
    } else {
        m_text.resize(m_labelSize);
        appendNumber(m_text, count);
    }
    m_count = count;
    return true;
}

void PanelText::reset()
{
    m_text.resize(m_labelSize);
    m_count = 0;
}

} // namespace morvane
