#pragma once

#include <QDialog>

class QComboBox;

namespace vth {

class CVorn_TH_Main_Plan_ChildDlg;

// Point insertion: places the chosen point (every point of that name) on the shown plan
// where the page's context menu was opened.
class CVorn_TH_PlanTHIdAddDlg : public QDialog {
    Q_OBJECT
public:
    CVorn_TH_PlanTHIdAddDlg(CVorn_TH_Main_Plan_ChildDlg& page, QWidget* parent = nullptr);

    void accept() override;

private:
    CVorn_TH_Main_Plan_ChildDlg& m_page;
    QComboBox* m_points = nullptr;
};

}  // namespace vth
