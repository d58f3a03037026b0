#pragma once

#include "views/CurvePanel.h"
#include "views/RealCurveSampler.h"

class QComboBox;

namespace vth {

class Recorder;
class CVorn_TH_Main_RealCurve_Show_ChildDlg;

// The real-time curve's control panel: the point selector (set at the first showing to
// the point whose node last identified itself, then locked), the line and auto-scale
// switches, the axis limits, the current value and the statistics of the plotted period.
class CVorn_TH_Main_RealCurve_State_ChildDlg : public CurvePanel {
    Q_OBJECT
public:
    explicit CVorn_TH_Main_RealCurve_State_ChildDlg(Recorder& app, QWidget* parent = nullptr);

    void setChartFrame(CVorn_TH_Main_RealCurve_Show_ChildDlg* frame);
    QComboBox* pointSelector() const { return m_cbPoint; }

    // The selector's choice becomes the plotted point.
    void OnPointSelChange();
    // The four texts of the latest pass.
    void ShowTexts(const RealCurveTexts& texts);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Recorder& m_app;
    CVorn_TH_Main_RealCurve_Show_ChildDlg* m_frame = nullptr;
    QComboBox* m_cbPoint;
    bool m_filled = false;
};

}  // namespace vth
