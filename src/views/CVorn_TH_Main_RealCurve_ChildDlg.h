#pragma once

#include "common/Clock.h"
#include "views/CurvePageContainer.h"

namespace vth {

class Recorder;
class CVorn_TH_Main_RealCurve_Show_ChildDlg;
class CVorn_TH_Main_RealCurve_State_ChildDlg;

// The real-time curve page: the chart of the last ten minutes and its sliding control
// panel. The clock paces the sampling; tests hand in one they move themselves.
class CVorn_TH_Main_RealCurve_ChildDlg : public CurvePageContainer {
    Q_OBJECT
public:
    CVorn_TH_Main_RealCurve_ChildDlg(Recorder& app, QWidget* parent = nullptr,
                                     Clock& clock = SystemClock());

    CVorn_TH_Main_RealCurve_Show_ChildDlg* chartFrame() const { return m_show; }
    CVorn_TH_Main_RealCurve_State_ChildDlg* controlPanel() const { return m_state; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CVorn_TH_Main_RealCurve_Show_ChildDlg* m_show;
    CVorn_TH_Main_RealCurve_State_ChildDlg* m_state;
};

}  // namespace vth
