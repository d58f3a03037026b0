#include "views/CVorn_TH_Main_HisCurve_ChildDlg.h"

#include "views/CVorn_TH_Main_HisCurve_Show_ChildDlg.h"
#include "views/CVorn_TH_Main_HisCurve_State_ChildDlg.h"

namespace vth {

CVorn_TH_Main_HisCurve_ChildDlg::CVorn_TH_Main_HisCurve_ChildDlg(Recorder& app, QWidget* parent,
                                                                 Clock& clock)
    : CurvePageContainer(parent),
      m_show(new CVorn_TH_Main_HisCurve_Show_ChildDlg(app, clock, this)),
      m_state(new CVorn_TH_Main_HisCurve_State_ChildDlg(app, clock, this)) {
    setObjectName(QStringLiteral("CVorn_TH_Main_HisCurve_ChildDlg"));
    m_state->setChartFrame(m_show);
    connect(m_show, &CVorn_TH_Main_HisCurve_Show_ChildDlg::textsReady, m_state,
            &CVorn_TH_Main_HisCurve_State_ChildDlg::ShowTexts);
    connect(m_show, &CVorn_TH_Main_HisCurve_Show_ChildDlg::queryFinished, m_state,
            &CVorn_TH_Main_HisCurve_State_ChildDlg::OnQueryFinished);
    setChildren(m_show, m_state);
}

}  // namespace vth
