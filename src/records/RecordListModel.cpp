#include "records/RecordListModel.h"

namespace vth {

RecordListModel::RecordListModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QString RecordListModel::text(int row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows())
        return {};
    const auto edited = m_edited.constFind(key(row, column));
    if (edited != m_edited.constEnd())
        return *edited;
    return QString::fromStdString(cellText(static_cast<std::size_t>(row), column));
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text(index.row(), index.column());
    if (role == Qt::ForegroundRole) {
        const CellColour c = cellColour(static_cast<std::size_t>(index.row()), index.column());
        if (c == CellColour::Default)
            return {};
        return colourOf(c);
    }
    return {};
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool RecordListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    const quint64 k = key(index.row(), index.column());
    if (text == QString::fromStdString(cellText(static_cast<std::size_t>(index.row()),
                                                index.column())))
        m_edited.remove(k);
    else
        m_edited.insert(k, text);
    emit dataChanged(index, index);
    return true;
}

void RecordListModel::dropEditedTexts(int row) {
    bool dropped = false;
    for (int c = 0; c < columnCount(); ++c) dropped = m_edited.remove(key(row, c)) || dropped;
    if (dropped)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QColor RecordListModel::colourOf(CellColour colour) {
    const CellRgb rgb = colour == CellColour::Over ? kOverRgb : kInsideRgb;
    return QColor(rgb.r, rgb.g, rgb.b);
}

}  // namespace vth
