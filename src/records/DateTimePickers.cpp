#include "records/DateTimePickers.h"

#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vth {

QDateEdit* MakeDatePicker(QWidget* parent, const char* objectName, const QDateTime& initial) {
    auto* picker = new QDateEdit(initial.date(), parent);
    picker->setObjectName(objectName);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    return picker;
}

QTimeEdit* MakeTimePicker(QWidget* parent, const char* objectName, const QDateTime& initial) {
    const QTime t = initial.time();
    auto* picker = new QTimeEdit(QTime(t.hour(), t.minute(), t.second()), parent);
    picker->setObjectName(objectName);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

std::time_t PickedTime(const QDateEdit* date, const QTimeEdit* time) {
    const QTime t = time->time();
    const QDateTime local(date->date(), QTime(t.hour(), t.minute(), t.second()));
    return static_cast<std::time_t>(local.toSecsSinceEpoch());
}

void AddRangeRows(QGridLayout* grid, int row, QDateEdit* startDate, QTimeEdit* startTime,
                  QDateEdit* endDate, QTimeEdit* endTime) {
    QWidget* parent = startDate->parentWidget();
    grid->addWidget(new QLabel(QStringLiteral("开始时间："), parent), row, 0);
    grid->addWidget(startDate, row, 1);
    grid->addWidget(startTime, row, 2);
    grid->addWidget(new QLabel(QStringLiteral("结束时间："), parent), row + 1, 0);
    grid->addWidget(endDate, row + 1, 1);
    grid->addWidget(endTime, row + 1, 2);
}

QPushButton* LayOutWithOkCancel(QDialog* dialog, std::initializer_list<QLayout*> parts) {
    auto* ok = new QPushButton(QStringLiteral("确定"), dialog);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(dialog);
    for (QLayout* part : parts)
        layout->addLayout(part);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

}  // namespace vth
