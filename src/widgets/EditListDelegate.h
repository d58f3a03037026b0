#pragma once

#include <QStyledItemDelegate>

namespace vth {

class CEditListCtrl;

// Draws a cell of CEditListCtrl centred on its column's background, in the model's text
// colour or the list's default; hands a finished edit to the list.
class EditListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit EditListDelegate(CEditListCtrl* list);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    CEditListCtrl* m_list;
};

}  // namespace vth
