#pragma once

#include "common/Clock.h"
#include "views/CurvePageContainer.h"

namespace vth {

class Recorder;
class CVorn_TH_Main_HisCurve_Show_ChildDlg;
class CVorn_TH_Main_HisCurve_State_ChildDlg;

// The history curve page: one point's recorded temperature and humidity over a period
// or all time, with its sliding control panel. The clock gives "now" for the presets
// and for a period without rows.
class CVorn_TH_Main_HisCurve_ChildDlg : public CurvePageContainer {
    Q_OBJECT
public:
    CVorn_TH_Main_HisCurve_ChildDlg(Recorder& app, QWidget* parent = nullptr,
                                    Clock& clock = SystemClock());

    CVorn_TH_Main_HisCurve_Show_ChildDlg* chartFrame() const { return m_show; }
    CVorn_TH_Main_HisCurve_State_ChildDlg* controlPanel() const { return m_state; }

private:
    CVorn_TH_Main_HisCurve_Show_ChildDlg* m_show;
    CVorn_TH_Main_HisCurve_State_ChildDlg* m_state;
};

}  // namespace vth
