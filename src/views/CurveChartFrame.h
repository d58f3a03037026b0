#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include "views/CurvePageLayout.h"
#include "views/curve/CPlot.h"

namespace vth {

// The chart frame of a curve page: a rounded border around the chart control, laid out
// from the frame's size with the margin taken at its first showing, and again whenever
// the panel beside it slides out or back.
class CurveChartFrame : public QWidget {
    Q_OBJECT
public:
    explicit CurveChartFrame(QWidget* parent = nullptr);

    RealtimeCurve::CPlot* plot() const { return m_plot; }
    QRect frameRect() const { return m_rcFrame; }
    QRect plotRect() const { return m_rcPlot; }
    int margin() const { return m_nMargin; }
    bool laidOut() const { return m_laidOut; }

protected:
    // After every layout, on the window thread.
    virtual void afterChartLayout() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    RealtimeCurve::CPlot* m_plot;
    QRect m_rcClient;
    int m_nMargin = 0;
    QRect m_rcFrame;
    QRect m_rcPlot;
    const QColor m_crBack{229, 229, 229};
    const QColor m_crBorder{51, 110, 143};

private:
    void chartLayout();

    bool m_laidOut = false;
};

}  // namespace vth
