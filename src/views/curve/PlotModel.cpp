/*
 * Builds PlotFrames from the model's state. Compose reads the time range once and lays the plot
 * out inside fixed margins. It then adds grid positions, legend entries, one or more polylines for
 * each visible series, axis lines and labels, in drawing order. composeLine also stores each
 * line's statistics and, under auto-scale, refits its value axis and the kept layout before
 * mapping points. Zoom maps mouse pixels through the layout from the latest Layout call, and both
 * Zoom and ResetZoom lay out again in the same client.
 */
#include "views/curve/PlotModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "views/curve/CurveTime.h"

namespace vth::RealtimeCurve {

namespace {

// Shared by every model constructed without a flag of its own.
std::atomic<bool> g_firstZoomDone{false};

// Far outside any client area, yet safe to convert to int and to hand to a painter.
constexpr double kFarPixel = 1 << 20;

int toPixel(double p) {
    if (!(p == p))  // NaN
        return 0;
    // Infinities and huge values are clamped to ±2^20 before the int cast, which would otherwise
    // be undefined behaviour.
    return static_cast<int>(std::clamp(p, -kFarPixel, kFarPixel));
}

// num / span, or 0 for an axis without extent.
double fraction(double num, double span) {
    // A zero or infinite span gives 0, so MapSample puts the sample on the plot's right or bottom
    // edge.
    return (span != 0.0 && std::isfinite(span)) ? num / span : 0.0;
}

double perPixel(const AxisRange& r, int pixels) {
    // At least one pixel is assumed, so a collapsed plot yields the whole span per pixel instead
    // of a division by zero.
    return r.span() / std::max(1, pixels);
}

PlotRect labelBox(int left, int right, int centreY, int height) {
    // Integer halving puts any odd extra pixel below the centre, so height 15 at y 100 gives top
    // 93 and bottom 108.
    const int top = centreY - height / 2;
    return {left, top, right, top + height};
}

}  // namespace

PlotModel::PlotModel(std::atomic<bool>* firstZoomDone)
    : m_firstZoomDone(firstZoomDone ? firstZoomDone : &g_firstZoomDone) {}

CSeries* PlotModel::AddSeries(const std::string& name, int penStyle, CurveColour colour,
                              int penWidth) {
    // Slots are filled in order and never freed, so a series' index is the order in which it was
    // added.
    if (m_seriesCount >= kSlots)
        return nullptr;
    auto& slot = m_series[static_cast<std::size_t>(m_seriesCount)];
    slot = std::make_unique<CSeries>(name, penStyle, colour, penWidth);
    ++m_seriesCount;
    return slot.get();
}

CSeries* PlotModel::Series(int index) const {
    if (index < 0 || index >= m_seriesCount)
        return nullptr;
    return m_series[static_cast<std::size_t>(index)].get();
}

void PlotModel::AppendSample(int index, double time, double value, bool startsSegment) {
    if (CSeries* s = Series(index))
        s->Append(time, value, startsSegment);
}

PlotLayout PlotModel::computeLayout(const PlotRect& c, const AxisRange& time) const {
    PlotLayout l;
    l.client = c;
    // The plot sits kMargin pixels in from every client edge, so a 400×300 client at 0,0 gives a
    // plot from 50,50 to 350,250.
    l.plot = {c.left + kMargin, c.top + kMargin, c.right - kMargin, c.bottom - kMargin};
    const PlotRect& p = l.plot;
    // h is the centre line of the top margin, 25 pixels down with the defaults. The legend spans h
    // - 24 to h + 24 and is right-aligned to the plot; the title starts 20 pixels in from the
    // plot's left edge.
    const int h = c.top + kMargin / 2;
    l.title = {p.left + 20, h - kBandHeight / 5, p.left + 20 + p.width() / 2, h + kBandHeight / 2};
    l.legend = {p.right - kLegendWidth, h - kBandHeight / 2, p.right, h + kBandHeight / 2};
    // Units per pixel are span divided by plot size, so 600 s over a 300-pixel plot is 2 s per
    // pixel.
    l.timeUnitsPerPixel = perPixel(time, p.width());
    l.leftUnitsPerPixel = perPixel(m_left.range(), p.height());
    l.rightUnitsPerPixel = perPixel(m_right.range(), p.height());
    return l;
}

const PlotLayout& PlotModel::Layout(const PlotRect& client) {
    m_layout = computeLayout(client, m_time.range());
    return m_layout;
}

PlotPoint PlotModel::MapSample(const PlotRect& plot, const AxisRange& time,
                               const AxisRange& value, double t, double v) {
    // Time runs from time.min at plot.left to time.max at plot.right, and values rise from
    // value.min at the bottom. With a plot from 50 to 350 and a range of 0 to 600, t = 300 gives x
    // = 200.
    const double x = plot.right - plot.width() * fraction(time.max - t, time.span());
    const double y = plot.bottom - plot.height() * fraction(v - value.min, value.span());
    return {toPixel(x), toPixel(y)};
}

std::string PlotModel::ValueLabelText(double v) {
    char text[64];
    // The value gets one decimal and is padded to at least four characters, so 5 becomes " 5.0".
    std::snprintf(text, sizeof text, "%4.1f", v);
    return text;
}

PlotFrame PlotModel::Compose(const PlotRect& client) {
    // One reading of the time range for the whole paint: a sampling thread moves it.
    const AxisRange time = m_time.range();
    PlotFrame f;
    f.layout = Layout(client);
    const PlotRect& p = f.layout.plot;

    if (m_gridVisible) {
        // Float steps truncated per line spread the rounding across the divisions. A width of 300
        // over 20 divisions gives 15-pixel steps and 19 interior lines; the plot edges are left to
        // the axis lines.
        const float stepX = static_cast<float>(p.width()) / static_cast<float>(m_timeDivisions);
        for (int i = 1; i < m_timeDivisions; ++i)
            f.gridX.push_back(p.left + static_cast<int>(static_cast<float>(i) * stepX));
        const float stepY =
            static_cast<float>(p.height()) / static_cast<float>(m_valueDivisions);
        for (int j = 1; j < m_valueDivisions; ++j)
            f.gridY.push_back(p.top + static_cast<int>(static_cast<float>(j) * stepY));
    }

    const PlotRect& lg = f.layout.legend;
    int x = lg.left;
    // Each entry takes 80 pixels: a 30-pixel pen sample, a 5-pixel gap, a 30-pixel text box and 15
    // pixels before the next entry. No entry starts at or past the legend's right edge.
    for (int s = 0; s < m_seriesCount && x < lg.right; ++s) {
        LegendEntry e;
        e.series = s;
        const int midY = lg.top + lg.height() / 2;
        e.lineFrom = {x, midY};
        e.lineTo = {x + 30, midY};
        x += 35;
        e.textBox = {x, lg.top + kBandHeight / 3, x + 30, lg.bottom};
        x += 45;
        f.legend.push_back(e);
    }

    // Lines are composed before the labels, so any range refitted by auto-scale is already in
    // place when the labels read it.
    for (int s = 0; s < m_seriesCount; ++s) composeLine(f, s, time);

    if (m_time.visible()) {
        // The time axis is drawn as both the bottom and the top border of the plot.
        f.axes.push_back({AxisId::Time, {p.left, p.bottom}, {p.right, p.bottom}});
        f.axes.push_back({AxisId::Time, {p.left, p.top}, {p.right, p.top}});
    }
    if (m_left.visible())
        f.axes.push_back({AxisId::Left, {p.left, p.top}, {p.left, p.bottom}});
    if (m_right.visible())
        f.axes.push_back({AxisId::Right, {p.right, p.top}, {p.right, p.bottom}});

    composeLabels(f, time);
    return f;
}

void PlotModel::composeLine(PlotFrame& f, int index, const AxisRange& time) {
    CSeries& s = *m_series[static_cast<std::size_t>(index)];
    if (!s.visible()) {
        // A hidden line reports kNoStatistic, leaves its axis alone and draws nothing.
        s.setStatistics({});
        return;
    }
    const std::vector<Sample> samples = s.Snapshot();
    const LineStatistics stats = CSeries::StatisticsOf(samples);
    s.setStatistics(stats);
    if (samples.empty())
        return;

    // Series 0 follows the left axis and series 1 the right one.
    CAxis& axis = index == 0 ? m_left : m_right;
    if (m_autoScale) {
        // The axis is fitted to one unit beyond the data through SetRangeAndHome, so data from
        // 20.5 to 23.0 gives 19.5 to 24.0. Both units-per-pixel values and m_layout are then
        // refreshed, so the labels and a later zoom use the fitted range.
        axis.SetRangeAndHome(stats.min - 1.0, stats.max + 1.0);
        const int h = f.layout.plot.height();
        f.layout.leftUnitsPerPixel = perPixel(m_left.range(), h);
        f.layout.rightUnitsPerPixel = perPixel(m_right.range(), h);
        m_layout = f.layout;
    }
    const AxisRange value = axis.range();
    PlotPolyline* line = nullptr;
    for (const Sample& sample : samples) {
        // A polyline starts at the first sample and at every sample marked startsSegment, so gaps
        // are not bridged. The pointer is taken again after each push_back because the vector may
        // reallocate.
        if (!line || sample.startsSegment) {
            f.lines.push_back({index, {}});
            line = &f.lines.back();
        }
        line->points.push_back(MapSample(f.layout.plot, time, value, sample.time, sample.value));
    }
}

void PlotModel::composeLabels(PlotFrame& f, const AxisRange& time) const {
    const PlotRect& c = f.layout.client;
    const PlotRect& p = f.layout.plot;

    if (m_time.visible()) {
        const int lw = m_time.labelWidth();
        const int lh = m_time.labelHeight();
        const float step = static_cast<float>(p.width()) / static_cast<float>(m_timeDivisions);
        // Labels go at every m_timeLabelStep-th division, both ends included: with 20 divisions
        // and a step of 4, they fall at 0, 4, 8, 12, 16 and 20. The last label uses time.max
        // exactly to avoid float drift at the right edge.
        for (int i = 0; i <= m_timeDivisions; i += m_timeLabelStep) {
            const double v = i == m_timeDivisions
                                 ? time.max
                                 : time.min + i * f.layout.timeUnitsPerPixel * step;
            const int x = p.left + static_cast<int>(static_cast<float>(i) * step);
            f.timeLabels.push_back({TimeLabelText(v), v,
                                    {x - lw / 2, p.bottom + 1, x - lw / 2 + lw, p.bottom + 1 + lh},
                                    LabelAlign::Centre, false, m_time.colour()});
        }
    }

    const float stepY = static_cast<float>(p.height()) / static_cast<float>(m_valueDivisions);
    auto valueLabels = [&](const CAxis& axis, double upp, int labelStep, bool left,
                           std::vector<PlotLabel>& out) {
        if (!axis.visible())
            return;
        const AxisRange r = axis.range();
        for (int j = 0; j <= m_valueDivisions; j += labelStep) {
            // v counts up from r.min as y rises from the bottom. A range of 0 to 100 over 10
            // divisions with a step of 2 gives labels 0, 20, up to 100.
            const double v = r.min + j * upp * stepY;
            const int y = p.bottom - static_cast<int>(static_cast<float>(j) * stepY);
            // Left labels are right-aligned in a box ending 5 pixels before the plot; right labels
            // are left-aligned from 5 pixels after it.
            const PlotRect box = left ? labelBox(c.left, p.left - 5, y, axis.labelHeight())
                                      : labelBox(p.right + 5, c.right - 1, y, axis.labelHeight());
            out.push_back({ValueLabelText(v), v, box, left ? LabelAlign::Right : LabelAlign::Left,
                           true, axis.colour()});
        }
    };
    valueLabels(m_left, f.layout.leftUnitsPerPixel, m_leftLabelStep, true, f.leftLabels);
    valueLabels(m_right, f.layout.rightUnitsPerPixel, m_rightLabelStep, false, f.rightLabels);

    const int lh = m_time.labelHeight();
    // The unit labels sit 20 pixels above the plot, using the time axis's label height and colour.
    const int top = p.top - 20 - lh / 2;
    if (m_left.visible())
        f.unitLabels.push_back({"(℃)", 0.0, {c.left, top, p.left - 5, top + lh},
                                LabelAlign::Right, false, m_time.colour()});
    if (m_right.visible())
        f.unitLabels.push_back({"(%)", 0.0, {p.right + 5, top, c.right - 1, top + lh},
                                LabelAlign::Left, false, m_time.colour()});
}

bool PlotModel::Zoom(PlotPoint down, PlotPoint up) {
    if (!m_mouseZoom)
        return false;
    const PlotRect& p = m_layout.plot;
    // The drag rectangle is normalised and cut to the plot, so a drag from 40,60 to 200,180 over a
    // plot from 50 to 350 spans 50 to 200 across.
    const int left = std::max(std::min(down.x, up.x), p.left);
    const int right = std::min(std::max(down.x, up.x), p.right);
    const int top = std::max(std::min(down.y, up.y), p.top);
    const int bottom = std::min(std::max(down.y, up.y), p.bottom);
    if (right - left <= kZoomMinimum || bottom - top <= kZoomMinimum)
        return false;

    // exchange returns the old value, so only the first zoom among all models sharing the flag
    // saves the current time range as home.
    if (!m_firstZoomDone->exchange(true)) {
        const AxisRange t = m_time.range();
        m_time.SetHomeRange(t.min, t.max);
    }
    // Kept in single precision, the resolution zoomed limits have always had.
    auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    const int w = std::max(1, p.width());
    const int h = std::max(1, p.height());
    const AxisRange t = m_time.range();
    // Pixel offsets scale linearly into the current range: with a plot from 50 to 350, a range of
    // 0 to 600 and a selection from 50 to 200, the new range is 0 to 300.
    m_time.SetRange(single(t.min + (left - p.left) * t.span() / w),
                    single(t.min + (right - p.left) * t.span() / w));
    for (CAxis* axis : {&m_left, &m_right}) {
        const AxisRange r = axis->range();
        // Screen y grows downward, so the selection's bottom edge sets the new minimum and its top
        // edge the maximum, for both value axes alike.
        axis->SetRange(single(r.min + (p.bottom - bottom) * r.span() / h),
                       single(r.min + (p.bottom - top) * r.span() / h));
    }
    Layout(m_layout.client);
    // Auto-scale is turned off so the next paint keeps the zoomed ranges; its earlier value is
    // kept for ResetZoom.
    m_savedAutoScale = m_autoScale;
    m_autoScale = false;
    return true;
}

void PlotModel::ResetZoom() {
    m_autoScale = m_savedAutoScale;
    m_time.ResetToHome();
    m_left.ResetToHome();
    m_right.ResetToHome();
    // Laying out again in the last client makes units per pixel match the restored ranges before
    // the next paint.
    Layout(m_layout.client);
}

}  // namespace vth::RealtimeCurve
