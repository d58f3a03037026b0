#include "records/RecordPanelParts.h"

#include <QDateEdit>
#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

#include "db/DbValue.h"
#include "records/DateTimePickers.h"
#include "records/RecordQuery.h"

namespace vth {

QTreeWidget* MakePointCheckList(QWidget* parent, const char* objectName,
                                const QStringList& headers, const std::vector<int>& widths) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromUtf8(objectName));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHeaderLabels(headers);
    list->header()->setSectionsMovable(true);
    list->header()->setDefaultAlignment(Qt::AlignCenter);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (std::size_t c = 0; c < widths.size(); ++c)
        list->setColumnWidth(static_cast<int>(c), widths[c]);
    return list;
}

void AddCheckedPoint(QTreeWidget* list, const QString& id, const QString& name) {
    auto* item = new QTreeWidgetItem(list, QStringList{QString(), id, name});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    for (int c = 0; c < 3; ++c) item->setTextAlignment(c, Qt::AlignCenter);
}

void SetAllChecked(QTreeWidget* list, bool checked) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

std::vector<bool> CheckedRows(const QTreeWidget* list) {
    std::vector<bool> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.push_back(list->topLevelItem(i)->checkState(0) == Qt::Checked);
    return rows;
}

QPushButton* MakePanelButton(QWidget* parent, const char* objectName, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf8(objectName));
    return b;
}

std::string PickedSaveTime(const QDateEdit* date, const QTimeEdit* time) {
    const QTime t = time->time();
    return QDateTime(date->date(), QTime(t.hour(), t.minute(), t.second()))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

void SetPickers(QDateEdit* startDate, QTimeEdit* startTime, QDateEdit* endDate,
                QTimeEdit* endTime, const PanelTimes& times) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(times.start);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(times.end);
    startDate->setDate(start.date());
    startTime->setTime(start.time());
    endDate->setDate(end.date());
    endTime->setTime(end.time());
}

}  // namespace vth
