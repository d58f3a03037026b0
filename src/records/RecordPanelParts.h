#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QBoxLayout;
class QDateEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class QWidget;

namespace vth {

struct PanelTimes;

// Pieces both query panels are built of.

// A list of points with a check box in its first column, headers as given (widths in
// pixels), every column centred.
QTreeWidget* MakePointCheckList(QWidget* parent, const char* objectName,
                                const QStringList& headers, const std::vector<int>& widths);
// Adds a row of two texts, checked.
void AddCheckedPoint(QTreeWidget* list, const QString& id, const QString& name);
void SetAllChecked(QTreeWidget* list, bool checked);
std::vector<bool> CheckedRows(const QTreeWidget* list);

QPushButton* MakePanelButton(QWidget* parent, const char* objectName, const QString& text);

// The pickers' time as SaveTime text; the pickers set to a time range.
std::string PickedSaveTime(const QDateEdit* date, const QTimeEdit* time);
void SetPickers(QDateEdit* startDate, QTimeEdit* startTime, QDateEdit* endDate,
                QTimeEdit* endTime, const PanelTimes& times);

}  // namespace vth
