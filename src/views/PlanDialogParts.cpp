#include "views/PlanDialogParts.h"

#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <vector>

namespace vth::PlaneGraph {

QTableWidget* MakeReportList(QWidget* parent, const char* objectName,
                             std::initializer_list<ListColumn> columns) {
    auto* list = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    list->setObjectName(QString::fromUtf8(objectName));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setSectionsMovable(true);
    list->horizontalHeader()->setStretchLastSection(true);
    // The selection stays visible while another control has the focus.
    QPalette pal = list->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(pal);
    int i = 0;
    for (const ListColumn& c : columns) {
        auto* header = new QTableWidgetItem(QString::fromUtf8(c.title));
        header->setTextAlignment(Qt::AlignCenter);
        list->setHorizontalHeaderItem(i, header);
        list->setColumnWidth(i, c.width);
        ++i;
    }
    return list;
}

void FillReportList(QTableWidget* list, const std::vector<QStringList>& rows) {
    const QSignalBlocker quiet(list);
    list->clearSelection();
    list->setRowCount(0);
    list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QStringList& texts = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < texts.size() && c < list->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(Qt::AlignCenter);
            list->setItem(r, c, item);
        }
    }
    list->setCurrentCell(-1, -1);
}

QPushButton* MakeButton(QWidget* parent, const char* objectName, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(objectName));
    b->setAutoDefault(false);
    return b;
}

}  // namespace vth::PlaneGraph
