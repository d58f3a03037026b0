#pragma once

#include <QStringList>
#include <initializer_list>
#include <vector>

class QPushButton;
class QTableWidget;
class QWidget;

namespace vth::PlaneGraph {

struct ListColumn {
    const char* title;
    int width;
};

// A list in report view as the plan dialogs use it: full rows selected one at a time,
// selection shown also without focus, grid lines, columns that can be dragged, centred
// texts; read only.
QTableWidget* MakeReportList(QWidget* parent, const char* objectName,
                             std::initializer_list<ListColumn> columns);
// Rows of centred texts, replacing what the list held.
void FillReportList(QTableWidget* list, const std::vector<QStringList>& rows);

QPushButton* MakeButton(QWidget* parent, const char* objectName, const char* text);

}  // namespace vth::PlaneGraph
