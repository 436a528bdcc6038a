#include "app/name_list_model.h"

#include "desktop/window_layout.h"

#include <QSize>

#include <algorithm>
#include <QStringDecoder>

namespace morvane {

NameListModel::NameListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void NameListModel::setEntries(const NameList& entries)
{
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(static_cast<qsizetype>(entries.size()));
    QStringDecoder decode("windows-1251");
    for (const std::string_view entry : entries) {
        // Laying out a line of megabytes would stall the window for seconds.
        const std::size_t shown = std::min(entry.size(), kShownEntryBytes);
        QString text = decode(QByteArrayView(entry.data(), static_cast<qsizetype>(shown)));
        // Control characters have no form of their own in a list: 0x98, which the code page
        // leaves undefined, comes back as one of them. Each shows as the replacement character.
        for (QChar& character : text) {
            if (character.category() == QChar::Other_Control)
                character = QChar::ReplacementCharacter;
        }
        if (shown < entry.size())
            text += u'…';
        m_entries.append(std::move(text));
    }
    endResetModel();
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_entries.at(index.row());
    if (role == Qt::SizeHintRole)
        return QSize(0, kListItemHeight);
    return {};
}

} // namespace morvane
