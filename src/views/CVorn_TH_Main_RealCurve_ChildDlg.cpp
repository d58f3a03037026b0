#include "views/CVorn_TH_Main_RealCurve_ChildDlg.h"

#include "views/CVorn_TH_Main_RealCurve_Show_ChildDlg.h"
#include "views/CVorn_TH_Main_RealCurve_State_ChildDlg.h"

namespace vth {

CVorn_TH_Main_RealCurve_ChildDlg::CVorn_TH_Main_RealCurve_ChildDlg(Recorder& app,
                                                                   QWidget* parent, Clock& clock)
    : CurvePageContainer(parent),
      m_show(new CVorn_TH_Main_RealCurve_Show_ChildDlg(app, clock, this)),
      m_state(new CVorn_TH_Main_RealCurve_State_ChildDlg(app, this)) {
    setObjectName(QStringLiteral("CVorn_TH_Main_RealCurve_ChildDlg"));
    m_state->setChartFrame(m_show);
    connect(m_show, &CVorn_TH_Main_RealCurve_Show_ChildDlg::textsReady, m_state,
            &CVorn_TH_Main_RealCurve_State_ChildDlg::ShowTexts);
    setChildren(m_show, m_state);
}

void CVorn_TH_Main_RealCurve_ChildDlg::showEvent(QShowEvent* event) {
    // The children have had their first showing by now: the frame is laid out and the
    // panel has bound the point to plot, so the first pass already samples that point.
    m_show->StartSampling();
    CurvePageContainer::showEvent(event);
}

}  // namespace vth
