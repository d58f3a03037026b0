/*
 * Draws a PlotModel on screen. Each paint asks the model to compose a PlotFrame for the widget's
 * current size, keeps it as the last frame, strokes it into an off-screen device and, in a paint
 * event, copies that onto the widget in one call. The anonymous helpers turn the model's plain
 * geometry, colours and numeric pen styles into Qt types. A left press stores its point, a left
 * release hands both points to PlotModel::Zoom and repaints only when the zoom took, and a left
 * double-click resets the zoom when mouse zoom is on.
 */
#include "views/curve/CPlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "widgets/UiFonts.h"

namespace vth::RealtimeCurve {

namespace {

QColor qColour(CurveColour c) {
    return QColor(c.r, c.g, c.b);
}

QRect qRect(const PlotRect& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.width(), r.height()));
}

QPoint qPoint(const PlotPoint& p) {
    return QPoint(p.x, p.y);
}

// Styles 1 to 3 are the named PenStyle values, and 4 and 5 map as listed; any other number,
// kPenSolid and negatives included, falls through to a solid line.
Qt::PenStyle qPenStyle(int style) {
    switch (style) {
        case kPenDash: return Qt::DashLine;
        case kPenDot: return Qt::DotLine;
        case kPenDashDot: return Qt::DashDotLine;
        case 4: return Qt::DashDotDotLine;
        case 5: return Qt::NoPen;
        default: return Qt::SolidLine;
    }
}

QPen pen(CurveColour colour, int width, int style) {
    // Flat caps end each stroke exactly at its endpoints; the curve pen in draw replaces the cap.
    return QPen(qColour(colour), width, qPenStyle(style), Qt::FlatCap, Qt::MiterJoin);
}

// A new font is built on every call; labels use 8 points, the legend and title 9.
QFont designFont(double points) {
    QFont f = DesignFont(QStringLiteral("Courier New"), points);
    // The monospaced stand-in for Courier New has no "℃" and no Chinese; these have
    // them (the Chinese fonts' own "℃" draws blank).
    f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"),
                   QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

}  // namespace

// A null firstZoomDone is passed on as is, and the model then uses its process-wide flag.
CPlot::CPlot(QWidget* parent, std::atomic<bool>* firstZoomDone)
    : QWidget(parent), m_model(firstZoomDone) {
    setObjectName(QStringLiteral("RealtimeCurve::CPlot"));
    // Every pixel is painted from the off-screen image.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The name is converted to std::string for the model; the result is null once the model has no
// free slot.
CSeries* CPlot::AddSeries(const QString& name, int penStyle, CurveColour colour, int penWidth) {
    return m_model.AddSeries(name.toStdString(), penStyle, colour, penWidth);
}

QFont CPlot::LabelFont() {
    return designFont(8);
}

// Value labels are centred vertically and time and unit labels are top-aligned; TextDontClip lets
// the text spill past its box. Time labels carry "\r\n" between date and time, and it is rewritten
// to "\n" so the text breaks onto exactly two lines.
void CPlot::DrawLabel(QPainter& p, const PlotLabel& l) {
    int flags = l.centredVertically ? Qt::AlignVCenter : Qt::AlignTop;
    flags |= l.align == LabelAlign::Left    ? Qt::AlignLeft
             : l.align == LabelAlign::Right ? Qt::AlignRight
                                            : Qt::AlignHCenter;
    p.setPen(qColour(l.colour));
    p.setFont(LabelFont());
    p.drawText(qRect(l.box), flags | Qt::TextDontClip,
               QString::fromStdString(l.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Composing at paint time means each paint uses the current size and the latest samples, and
// lastFrame matches what was drawn.
void CPlot::paintInto(QPaintDevice& device) {
    m_lastFrame = m_model.Compose({0, 0, width(), height()});
    QPainter p(&device);
    draw(p, m_lastFrame);
}

QImage CPlot::renderImage() {
    // RGB32 has no alpha; draw fills the whole client rectangle first, so every pixel gets a
    // value.
    QImage image(size(), QImage::Format_RGB32);
    paintInto(image);
    return image;
}

void CPlot::paintEvent(QPaintEvent*) {
    // WA_OpaquePaintEvent depends on this buffer covering the whole widget, which it does because
    // draw fills the client rectangle starting at 0,0.
    QPixmap buffer(size());
    paintInto(buffer);
    QPainter(this).drawPixmap(0, 0, buffer);
}

// Drawing order matters: background, grid, legend and title come first, then the clipped curves,
// then the axis lines and labels on top, so the curves never hide them.
void CPlot::draw(QPainter& p, const PlotFrame& f) const {
    const PlotRect& plot = f.layout.plot;
    p.fillRect(qRect(f.layout.client), qColour(m_model.backgroundColour()));

    p.setPen(pen(m_model.gridColour(), m_model.gridPenWidth(), m_model.gridPenStyle()));
    for (int x : f.gridX) p.drawLine(x, plot.bottom, x, plot.top);
    for (int y : f.gridY) p.drawLine(plot.left, y, plot.right, y);

    p.setFont(designFont(9));
    for (const LegendEntry& e : f.legend) {
        // No null check is made here because Compose creates legend entries only for indices below
        // the series count.
        const CSeries& s = *m_model.Series(e.series);
        p.setPen(pen(s.colour(), s.penWidth(), s.penStyle()));
        p.drawLine(qPoint(e.lineFrom), qPoint(e.lineTo));
        p.setPen(qColour(s.colour()));
        p.drawText(qRect(e.textBox), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                   QString::fromStdString(s.name()));
    }
    p.setPen(qColour(m_model.titleColour()));
    p.drawText(qRect(f.layout.title), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(m_model.title()));

    // The clip stops points that map outside the plot, for example after a zoom, from drawing over
    // the margins. It is lifted again before the axes and labels, which lie on and beyond the plot
    // edge.
    p.setClipRect(qRect(plot));
    for (const PlotPolyline& line : f.lines) {
        // A single point makes no segment.
        if (line.points.size() < 2)
            continue;
        const CSeries& s = *m_model.Series(line.series);
        QPen linePen = pen(s.colour(), s.penWidth(), s.penStyle());
        linePen.setCapStyle(Qt::SquareCap);  // closes the joints between segments
        p.setPen(linePen);
        // Segment by segment: a wide pen strokes a whole polyline as one path, which is
        // some fifty times slower for a full buffer.
        QVector<QLine> segments;
        // n points give n - 1 segments, so 600 samples make 599 QLines.
        segments.reserve(static_cast<int>(line.points.size()));
        for (std::size_t i = 1; i < line.points.size(); ++i)
            segments << QLine(qPoint(line.points[i - 1]), qPoint(line.points[i]));
        p.drawLines(segments);
    }
    p.setClipping(false);

    for (const PlotAxisLine& a : f.axes) {
        const CAxis& axis = a.axis == AxisId::Time   ? m_model.TimeAxis()
                            : a.axis == AxisId::Left ? m_model.LeftAxis()
                                                     : m_model.RightAxis();
        p.setPen(pen(axis.colour(), axis.penWidth(), axis.penStyle()));
        p.drawLine(qPoint(a.from), qPoint(a.to));
    }

    for (const auto* labels : {&f.timeLabels, &f.leftLabels, &f.rightLabels, &f.unitLabels})
        for (const PlotLabel& l : *labels) DrawLabel(p, l);
}

void CPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Only the left button starts a drag. The point is in widget coordinates, which are the
        // coordinates of the layout because Compose is given a rectangle starting at 0,0.
        m_down = {event->position().toPoint().x(), event->position().toPoint().y()};
        m_pressed = true;
    }
    QWidget::mousePressEvent(event);
}

void CPlot::mouseReleaseEvent(QMouseEvent* event) {
    // m_pressed stops a left release with no recorded press from zooming from a stale point.
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        const QPoint up = event->position().toPoint();
        // repaint paints at once instead of queueing an update, so the zoomed range shows before
        // the handler returns.
        if (m_model.Zoom(m_down, {up.x(), up.y()}))
            repaint();
    }
    QWidget::mouseReleaseEvent(event);
}

void CPlot::mouseDoubleClickEvent(QMouseEvent* event) {
    // ResetZoom restores auto-scale and every axis's home range, then lays the plot out again.
    if (event->button() == Qt::LeftButton && m_model.mouseZoom()) {
        m_model.ResetZoom();
        repaint();
    }
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace vth::RealtimeCurve
