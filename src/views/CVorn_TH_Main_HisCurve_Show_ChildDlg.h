#pragma once

#include "common/Clock.h"
#include "views/CurveChartFrame.h"
#include "views/HisCurveQueryThread.h"

namespace vth {

class Recorder;
class WindowThreadCalls;

// The history curve's chart frame: the chart control, zoomable with the mouse, and the
// query thread that fills it with one point's rows of a period or of all time.
class CVorn_TH_Main_HisCurve_Show_ChildDlg : public CurveChartFrame {
    Q_OBJECT
public:
    CVorn_TH_Main_HisCurve_Show_ChildDlg(Recorder& app, Clock& clock, QWidget* parent = nullptr);
    ~CVorn_TH_Main_HisCurve_Show_ChildDlg() override;

    HisCurveQueryThread& queryThread() { return m_query; }
    // The queried point's index in the point table, -1 before the first query.
    int boundPoint() const { return m_point; }
    void Bind(int pointIndex) { m_point = pointIndex; }
    // Hands the request to the query thread; false while a query runs.
    bool StartQuery(const HisCurveRequest& request) { return m_query.Start(request); }

signals:
    // On the window thread, at the end of a query.
    void textsReady(const vth::CurveStatTexts& texts);
    void queryFinished();

protected:
    void afterChartLayout() override;

private:
    WindowThreadCalls* m_calls;
    int m_point = -1;
    HisCurveQueryThread m_query;
};

}  // namespace vth
