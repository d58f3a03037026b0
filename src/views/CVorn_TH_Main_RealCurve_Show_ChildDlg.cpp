#include "views/CVorn_TH_Main_RealCurve_Show_ChildDlg.h"

#include "link/Recorder.h"
#include "views/WindowThreadCalls.h"
#include "views/curve/CurveTime.h"

namespace vth {

using namespace RealtimeCurve;

CVorn_TH_Main_RealCurve_Show_ChildDlg::CVorn_TH_Main_RealCurve_Show_ChildDlg(Recorder& app,
                                                                             Clock& clock,
                                                                             QWidget* parent)
    : CurveChartFrame(parent),
      m_app(app),
      m_clock(clock),
      m_calls(new WindowThreadCalls(this)),
      m_sampler(app.points(), app.settings().PointCount, m_plot->model(), clock,
                {[this] { m_calls->post([this] { m_plot->update(); }); },
                 [this](const RealCurveTexts& t) {
                     m_calls->post([this, t] { emit textsReady(t); });
                 }}) {
    setObjectName(QStringLiteral("CVorn_TH_Main_RealCurve_Show_ChildDlg"));
    m_plot->AddSeries(QStringLiteral("温度"), kPenSolid, kTemperatureColour, 2);
    m_plot->AddSeries(QStringLiteral("湿度"), kPenSolid, kHumidityColour, 2);
    m_plot->SetBackgroundColour(kPageBack);
    m_plot->TimeAxis().SetColour(kBlack);
    m_plot->LeftAxis().SetColour(kBlack);
    m_plot->RightAxis().SetColour(kBlack);
    m_plot->SetGridColour(kBlack);
    if (app.settings().PointCount != 0) {
        m_sampler.Bind(0);
        m_plot->SetTitle(
            QStringLiteral("监测点: %1").arg(QString::fromStdString(app.points()[0].Name)));
    }
}

CVorn_TH_Main_RealCurve_Show_ChildDlg::~CVorn_TH_Main_RealCurve_Show_ChildDlg() {
    // Before the window thread's side of the hooks goes.
    m_sampler.Stop();
}

bool CVorn_TH_Main_RealCurve_Show_ChildDlg::Rebind(int n, const AxisRange& temperature,
                                                   const AxisRange& humidity) {
    if (n < 1 || n > kMaxPoints)
        return false;
    const int bound = m_sampler.boundPoint();
    if (bound >= 0 && m_app.points()[static_cast<std::size_t>(bound)].Id == n)
        return false;
    m_sampler.BetweenPasses([&] {
        m_sampler.Bind(n - 1);
        m_plot->Series(0)->Clear();
        m_plot->Series(1)->Clear();
    });
    m_plot->LeftAxis().SetRange(temperature.min, temperature.max);
    m_plot->RightAxis().SetRange(humidity.min, humidity.max);
    m_plot->SetTitle(QStringLiteral("当前设备: %1")
                         .arg(QString::fromStdString(
                             m_app.points()[static_cast<std::size_t>(n - 1)].Name)));
    m_plot->update();
    return true;
}

void CVorn_TH_Main_RealCurve_Show_ChildDlg::afterChartLayout() {
    const auto now = static_cast<double>(ToCurveSeconds(m_clock.wallNow()));
    m_plot->TimeAxis().SetRange(now - RealCurveSampler::kWindowSeconds, now);
}

}  // namespace vth
