#pragma once

#include "lists/name_list.h"

#include <QAbstractListModel>
#include <QStringList>

namespace morvane {

/// A name list as a list box shows it: each entry decoded from Windows-1251 (control characters
/// as the replacement character, no more than the first 255 bytes), rows 13 pixels high.
/// A model instead of one widget item per entry keeps lists of 100,000 names quick to show.
class NameListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit NameListModel(QObject* parent = nullptr);

    void setEntries(const NameList& entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList m_entries;
};

} // namespace morvane
