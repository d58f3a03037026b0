#include "views/CVorn_TH_Main_HisCurve_Show_ChildDlg.h"

#include "link/Recorder.h"
#include "views/WindowThreadCalls.h"

namespace vth {

using namespace RealtimeCurve;

CVorn_TH_Main_HisCurve_Show_ChildDlg::CVorn_TH_Main_HisCurve_Show_ChildDlg(Recorder& app,
                                                                           Clock& clock,
                                                                           QWidget* parent)
    : CurveChartFrame(parent),
      m_calls(new WindowThreadCalls(this)),
      m_query(m_plot->model(), app.notifier(), clock,
              {[this] { m_calls->post([this] { m_plot->update(); }); },
               [this](const CurveStatTexts& t) { m_calls->post([this, t] { emit textsReady(t); }); },
               [this] { m_calls->post([this] { emit queryFinished(); }); }}) {
    setObjectName(QStringLiteral("CVorn_TH_Main_HisCurve_Show_ChildDlg"));
    m_plot->AddSeries(QStringLiteral("温度"), kPenSolid, kTemperatureColour, 2);
    m_plot->AddSeries(QStringLiteral("湿度"), kPenSolid, kHumidityColour, 2);
    m_plot->SetBackgroundColour(kPageBack);
    m_plot->TimeAxis().SetColour(kBlack);
    m_plot->LeftAxis().SetColour(kBlack);
    m_plot->RightAxis().SetColour(kBlack);
    m_plot->SetGridColour(kBlack);
}

CVorn_TH_Main_HisCurve_Show_ChildDlg::~CVorn_TH_Main_HisCurve_Show_ChildDlg() {
    // A query under way stops at its next row; the thread is joined before its hooks go.
    m_query.Stop();
}

void CVorn_TH_Main_HisCurve_Show_ChildDlg::afterChartLayout() {
    m_plot->EnableMouseZoom(true);
}

}  // namespace vth
