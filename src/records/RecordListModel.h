#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <string>

#include "records/RecordFormat.h"

namespace vth {

// The model of a records list: cell texts and colours made from compact rows when a
// cell is shown, never stored per cell. An in-place edit puts its text into the cell
// until the list's owner decides about it; those few texts are kept aside.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RecordListModel(QStringList headers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The text a cell shows (with an edit's text, if one is there).
    QString text(int row, int column) const;
    // Drops the texts edits put into the cells of a row: it shows its row again.
    void dropEditedTexts(int row);

    static QColor colourOf(CellColour colour);

protected:
    virtual std::size_t rows() const = 0;
    virtual std::string cellText(std::size_t row, int column) const = 0;
    virtual CellColour cellColour(std::size_t row, int column) const = 0;
    void dropAllEditedTexts() { m_edited.clear(); }

private:
    static quint64 key(int row, int column) {
        return (static_cast<quint64>(static_cast<quint32>(row)) << 8) |
               static_cast<quint64>(column & 0xff);
    }

    QStringList m_headers;
    QHash<quint64, QString> m_edited;
};

}  // namespace vth
