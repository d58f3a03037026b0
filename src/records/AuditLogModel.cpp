#include "records/AuditLogModel.h"

#include "audit/AuditView.h"

namespace vth {

AuditLogModel::AuditLogModel(QObject* parent) : QAbstractTableModel(parent) {}

void AuditLogModel::setRows(std::vector<AuditRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int AuditLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int AuditLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kAuditColumnCount);
}

QVariant AuditLogModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return QString::fromStdString(AuditCell(m_rows[static_cast<std::size_t>(index.row())],
                                            static_cast<std::size_t>(index.column())));
}

QVariant AuditLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= columnCount())
        return {};
    return QString::fromUtf8(kAuditColumnTitles[static_cast<std::size_t>(section)]);
}

}  // namespace vth
