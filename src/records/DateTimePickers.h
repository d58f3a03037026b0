#pragma once

#include <QDateTime>
#include <ctime>

class QDateEdit;
class QTimeEdit;
class QWidget;

namespace vth {

// The date and time pickers of the entry and range dialogs: a date with a calendar and a
// time with seconds, each named for its control.
QDateEdit* MakeDatePicker(QWidget* parent, const char* objectName, const QDateTime& initial);
QTimeEdit* MakeTimePicker(QWidget* parent, const char* objectName, const QDateTime& initial);

// The local time a date picker and a time picker show together, whole seconds.
std::time_t PickedTime(const QDateEdit* date, const QTimeEdit* time);

}  // namespace vth
