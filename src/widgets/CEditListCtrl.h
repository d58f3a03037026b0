#pragma once

#include <QColor>
#include <QPersistentModelIndex>
#include <QTableView>
#include <functional>
#include <vector>

namespace vth {

class EditListHeaderView;

// The report list of the records pages: a table view over a model of its owner's, with
// a header it draws itself, a background colour per column, the text colour of each cell
// from the model (or the list's default), and in-place editing by double click that can
// be switched on and off. When an edit ends the new text is put into the cell first;
// then the check call decides, and anything but 1 puts the old text back.
class CEditListCtrl : public QTableView {
    Q_OBJECT
public:
    using CheckCall = std::function<int(int row, int column, const QString& text)>;

    explicit CEditListCtrl(QWidget* parent = nullptr);

    void setEditingEnabled(bool on);
    bool editingEnabled() const { return m_editing; }
    void setCheckCall(CheckCall call) { m_check = std::move(call); }

    void setColumnBackground(int column, const QColor& colour);
    QColor columnBackground(int column) const;
    void setDefaultTextColor(const QColor& colour);
    QColor defaultTextColor() const { return m_defaultText; }
    // Widths as percent of the list's client width.
    void setColumnPercents(const std::vector<int>& percents);

    // Null when the owner put a header of its own in place.
    EditListHeaderView* listHeader() const;

    // Called by the delegate when an edit ended with a changed text, after the new text
    // is in the cell: the check runs once the editor is closed.
    void editEnded(const QModelIndex& index, const QString& oldText, const QString& newText);

    static constexpr int kRowHeight = 20;

signals:
    // A right click: the row under the cursor, -1 when it is not on a row.
    void rightClicked(int row, const QPoint& globalPos);
    // The check call has run; `kept` tells whether the new text stayed.
    void editChecked(int row, int column, bool kept);

private:
    void runCheck(const QPersistentModelIndex& index, const QString& oldText,
                  const QString& newText);

    std::vector<QColor> m_columnBackgrounds;
    QColor m_defaultText;
    CheckCall m_check;
    bool m_editing = false;
};

}  // namespace vth
