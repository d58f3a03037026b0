#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <atomic>

#include "views/curve/PlotModel.h"

class QPainter;

namespace vth::RealtimeCurve {

// The chart control both curve pages place in their chart frames. Its state and every
// decision live in PlotModel; this window draws a composed frame off-screen and copies
// it in one piece, and turns mouse drags into zooms and double-clicks into resets.
class CPlot : public QWidget {
    Q_OBJECT
public:
    explicit CPlot(QWidget* parent = nullptr, std::atomic<bool>* firstZoomDone = nullptr);

    PlotModel& model() { return m_model; }
    const PlotModel& model() const { return m_model; }

    CSeries* AddSeries(const QString& name, int penStyle, CurveColour colour, int penWidth);
    CSeries* Series(int index) const { return m_model.Series(index); }
    void AppendSample(int index, double time, double value) {
        m_model.AppendSample(index, time, value);
    }
    CAxis& TimeAxis() { return m_model.TimeAxis(); }
    CAxis& LeftAxis() { return m_model.LeftAxis(); }
    CAxis& RightAxis() { return m_model.RightAxis(); }
    void SetBackgroundColour(CurveColour c) { m_model.SetBackgroundColour(c); }
    void SetGridColour(CurveColour c) { m_model.SetGridColour(c); }
    void SetTitle(const QString& title) { m_model.SetTitle(title.toStdString()); }
    void SetAutoScale(bool on) { m_model.SetAutoScale(on); }
    void EnableMouseZoom(bool on) { m_model.EnableMouseZoom(on); }

    // The frame of the latest paint, in the control's coordinates.
    const PlotFrame& lastFrame() const { return m_lastFrame; }
    // Paints into an image of the control's size, as a paint event would.
    QImage renderImage();

    // How the control draws a label, so a test can tell a drawn text from another.
    static QFont LabelFont();
    static void DrawLabel(QPainter& p, const PlotLabel& label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void paintInto(QPaintDevice& device);
    void draw(QPainter& p, const PlotFrame& f) const;

    PlotModel m_model;
    PlotFrame m_lastFrame;
    PlotPoint m_down;
    bool m_pressed = false;
};

}  // namespace vth::RealtimeCurve
