#pragma once

#include "common/Clock.h"
#include "views/CurveChartFrame.h"
#include "views/RealCurveSampler.h"

namespace vth {

class Recorder;
class WindowThreadCalls;

// The real-time curve's chart frame: the chart control with the temperature and humidity
// lines of the plotted point, and the sampling thread that feeds them once a second from
// the page's first showing until the frame goes.
class CVorn_TH_Main_RealCurve_Show_ChildDlg : public CurveChartFrame {
    Q_OBJECT
public:
    CVorn_TH_Main_RealCurve_Show_ChildDlg(Recorder& app, Clock& clock, QWidget* parent = nullptr);
    ~CVorn_TH_Main_RealCurve_Show_ChildDlg() override;

    RealCurveSampler& sampler() { return m_sampler; }
    // Sampling starts the first time the page is shown, once the panel has chosen the
    // point; later calls change nothing.
    void StartSampling() { m_sampler.Start(); }
    // The plotted point's index in the point table, -1 for none.
    int boundPoint() const { return m_sampler.boundPoint(); }
    // Plots point number n (1…255) unless it is plotted already: the lines start empty,
    // the value axes take the given limits and the title names the point. False when
    // nothing changed.
    bool Rebind(int n, const RealtimeCurve::AxisRange& temperature,
                const RealtimeCurve::AxisRange& humidity);

signals:
    // On the window thread, after every pass of the sampling thread.
    void textsReady(const vth::RealCurveTexts& texts);

protected:
    void afterChartLayout() override;

private:
    Recorder& m_app;
    Clock& m_clock;
    WindowThreadCalls* m_calls;
    RealCurveSampler m_sampler;
};

}  // namespace vth
