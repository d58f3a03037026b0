#pragma once

#include <QDialog>
#include <vector>

#include "views/PlanRows.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vth {

class CVorn_TH_Main_Plan_ChildDlg;

// Plan point management: the placed points, moved by typed numbers or taken off their
// plans one name at a time or all at once.
class CVorn_TH_PlanTHIdManageDlg : public QDialog {
    Q_OBJECT
public:
    CVorn_TH_PlanTHIdManageDlg(CVorn_TH_Main_Plan_ChildDlg& page, QWidget* parent = nullptr);

    int selectedRow() const { return m_selected; }

    void done(int result) override;

private:
    void OnDelete();
    void OnClear();
    void OnEdit();
    void OnConfirmEdit();
    void OnCancelEdit();

    void fillList();
    void setEditing(bool editing);
    // After a stored change: the page's point lists again, then this list.
    void reload();

    CVorn_TH_Main_Plan_ChildDlg& m_page;
    QTableWidget* m_list = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_edit = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_plan = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancelEdit = nullptr;
    std::vector<PlaneGraph::PlacementRow> m_rows;
    int m_selected = -1;
};

}  // namespace vth
