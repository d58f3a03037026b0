#pragma once

#include <QDateTime>
#include <ctime>

#include <initializer_list>

class QDateEdit;
class QDialog;
class QGridLayout;
class QLayout;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace vth {

// The date and time pickers of the entry and range dialogs: a date with a calendar and a
// time with seconds, each named for its control.
QDateEdit* MakeDatePicker(QWidget* parent, const char* objectName, const QDateTime& initial);
QTimeEdit* MakeTimePicker(QWidget* parent, const char* objectName, const QDateTime& initial);

// The local time a date picker and a time picker show together, whole seconds.
std::time_t PickedTime(const QDateEdit* date, const QTimeEdit* time);

// The rows "开始时间：" and "结束时间：" of a range dialog with their pickers, from `row` on.
void AddRangeRows(QGridLayout* grid, int row, QDateEdit* startDate, QTimeEdit* startTime,
                  QDateEdit* endDate, QTimeEdit* endTime);

// The dialog's whole layout: `parts` above "确定" (the default, returned for the caller
// to connect) and "取消", which rejects.
QPushButton* LayOutWithOkCancel(QDialog* dialog, std::initializer_list<QLayout*> parts);

}  // namespace vth
