#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "audit/AuditLog.h"

namespace vth {

// The audit rows of the viewer as a table; cells are formatted when they are shown.
class AuditLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AuditLogModel(QObject* parent = nullptr);

    void setRows(std::vector<AuditRow> rows);
    const std::vector<AuditRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<AuditRow> m_rows;
};

}  // namespace vth
