#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vth {

class CVorn_TH_Main_Plan_ChildDlg;

// Plan management: add, rename, delete and clear plans. Each change is stored first and
// reaches the plan view only when the database took it. Closing shows a plan that
// still exists.
class CVorn_TH_PlaneManageDlg : public QDialog {
    Q_OBJECT
public:
    CVorn_TH_PlaneManageDlg(CVorn_TH_Main_Plan_ChildDlg& page, QWidget* parent = nullptr);

    // The list row last clicked, -1 for none.
    int selectedRow() const { return m_selected; }

    void done(int result) override;

private:
    void OnBrowse();
    void OnNew();
    void OnEdit();
    void OnConfirmEdit();
    void OnCancelEdit();
    void OnDelete();
    void OnClear();

    void fillList();
    // Buttons as outside an edit (`editing` false) or during one.
    void setEditing(bool editing);
    void showDbFailure(bool noConnection, const char* noConnectionText, const char* failedText);

    CVorn_TH_Main_Plan_ChildDlg& m_page;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancelEdit = nullptr;
    QTableWidget* m_list = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_clear = nullptr;
    int m_selected = -1;
};

}  // namespace vth
