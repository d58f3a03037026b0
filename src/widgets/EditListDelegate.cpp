#include "widgets/EditListDelegate.h"

#include <QLineEdit>

#include "widgets/CEditListCtrl.h"

namespace vth {

EditListDelegate::EditListDelegate(CEditListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

void EditListDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignCenter;
    if (!index.data(Qt::BackgroundRole).isValid())
        option->backgroundBrush = m_list->columnBackground(index.column());
}

QWidget* EditListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("cellEditor"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(m_list->font());
    return edit;
}

void EditListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    const QString oldText = index.data(Qt::DisplayRole).toString();
    const QString newText = edit->text();
    if (newText == oldText)
        return;
    model->setData(index, newText, Qt::EditRole);
    m_list->editEnded(index, oldText, newText);
}

}  // namespace vth
