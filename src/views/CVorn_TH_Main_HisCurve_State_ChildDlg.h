#pragma once

#include <ctime>

#include "common/Clock.h"
#include "views/CurvePanel.h"
#include "views/CurveTexts.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QTimeEdit;

namespace vth {

class Recorder;
class CVorn_TH_Main_HisCurve_Show_ChildDlg;

// The history curve's control panel: the point, all time or a period (preset to today
// at every slide-out), the query button, the line and auto-scale switches, the axis
// limits and the statistics of the period queried.
class CVorn_TH_Main_HisCurve_State_ChildDlg : public CurvePanel {
    Q_OBJECT
public:
    CVorn_TH_Main_HisCurve_State_ChildDlg(Recorder& app, Clock& clock, QWidget* parent = nullptr);

    void setChartFrame(CVorn_TH_Main_HisCurve_Show_ChildDlg* frame);
    QComboBox* pointSelector() const { return m_cbPoint; }
    QPushButton* queryButton() const { return m_btnQuery; }
    bool allTime() const { return m_bAllTime; }
    // The pickers' period, local time.
    std::time_t pickedStart() const;
    std::time_t pickedEnd() const;
    void setPeriod(std::time_t start, std::time_t end);

    void OnAllTime();
    void OnQuery();
    void OnQueryFinished();
    void ShowTexts(const CurveStatTexts& texts);

protected:
    void onSlidOut() override;
    void showEvent(QShowEvent* event) override;

private:
    void enablePickers();

    Recorder& m_app;
    Clock& m_clock;
    CVorn_TH_Main_HisCurve_Show_ChildDlg* m_frame = nullptr;
    QComboBox* m_cbPoint;
    QCheckBox* m_checkAllTime;
    QDateEdit* m_tStartDate;
    QTimeEdit* m_tStartTime;
    QDateEdit* m_tEndDate;
    QTimeEdit* m_tEndTime;
    QPushButton* m_btnQuery;
    bool m_bAllTime = false;
    bool m_filled = false;
};

}  // namespace vth
