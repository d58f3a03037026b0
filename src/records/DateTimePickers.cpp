#include "records/DateTimePickers.h"

#include <QDateEdit>
#include <QTimeEdit>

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

}  // namespace vth
