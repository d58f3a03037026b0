#include "widgets/CEditListCtrl.h"

#include <QHeaderView>
#include <QPointer>

#include "widgets/EditListDelegate.h"
#include "widgets/EditListHeaderView.h"
#include "widgets/UiFonts.h"

namespace vth {

namespace {
const QColor kEvenColumn(10, 150, 20);
const QColor kOddColumn(30, 100, 90);
const QColor kListBackground(180, 200, 200);
const QColor kDefaultText(0, 255, 255);
constexpr int kStyledColumns = 8;
constexpr double kCellFontPixels = 15.0;
}  // namespace

CEditListCtrl::CEditListCtrl(QWidget* parent)
    : QTableView(parent) {
    for (int c = 0; c < kStyledColumns; ++c)
        m_columnBackgrounds.push_back(c % 2 == 0 ? kEvenColumn : kOddColumn);
    setHorizontalHeader(new EditListHeaderView(this));
    setItemDelegate(new EditListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed row heights keep a list of a million rows as cheap as one of ten.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setFont(DesignFont(QStringLiteral("宋体"), kCellFontPixels * 72.0 / 96.0));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kListBackground);
    pal.setColor(QPalette::Window, kListBackground);
    setPalette(pal);
    setDefaultTextColor(kDefaultText);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = indexAt(pos);
        emit rightClicked(index.isValid() ? index.row() : -1, viewport()->mapToGlobal(pos));
    });
}

EditListHeaderView* CEditListCtrl::listHeader() const {
    return qobject_cast<EditListHeaderView*>(horizontalHeader());
}

void CEditListCtrl::setEditingEnabled(bool on) {
    m_editing = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
}

void CEditListCtrl::setColumnBackground(int column, const QColor& colour) {
    if (column < 0)
        return;
    if (static_cast<std::size_t>(column) >= m_columnBackgrounds.size())
        m_columnBackgrounds.resize(static_cast<std::size_t>(column) + 1,
                                   palette().color(QPalette::Base));
    m_columnBackgrounds[static_cast<std::size_t>(column)] = colour;
    viewport()->update();
}

QColor CEditListCtrl::columnBackground(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= m_columnBackgrounds.size())
        return palette().color(QPalette::Base);
    return m_columnBackgrounds[static_cast<std::size_t>(column)];
}

void CEditListCtrl::setDefaultTextColor(const QColor& colour) {
    m_defaultText = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, colour);
    setPalette(pal);
    viewport()->update();
}

void CEditListCtrl::setColumnPercents(const std::vector<int>& percents) {
    const int width = contentsRect().width();
    for (std::size_t c = 0; c < percents.size(); ++c)
        setColumnWidth(static_cast<int>(c), width * percents[c] / 100);
}

void CEditListCtrl::editEnded(const QModelIndex& index, const QString& oldText,
                              const QString& newText) {
    // After the editor has closed: a check that shows a message must not meet an editor
    // that commits again when it loses the focus to that message.
    QPointer<CEditListCtrl> self(this);
    QPersistentModelIndex cell(index);
    QMetaObject::invokeMethod(
        this,
        [self, cell, oldText, newText] {
            if (self)
                self->runCheck(cell, oldText, newText);
        },
        Qt::QueuedConnection);
}

void CEditListCtrl::runCheck(const QPersistentModelIndex& cell, const QString& oldText,
                             const QString& newText) {
    if (!cell.isValid())
        return;
    const int row = cell.row();
    const int column = cell.column();
    const int result = m_check ? m_check(row, column, newText) : 1;
    const bool kept = result == 1;
    if (!kept && cell.isValid())
        model()->setData(cell, oldText, Qt::EditRole);
    emit editChecked(row, column, kept);
}

}  // namespace vth
