#include "views/RealCurveSampler.h"

#include "views/curve/CurveTime.h"

namespace vth {

using RealtimeCurve::CSeries;
using RealtimeCurve::LineStatistics;

namespace {

// A hidden or empty line has no statistics, so none of its texts shows.
LineStatistics statisticsOf(const CSeries* s) {
    if (!s || !s->visible())
        return {};
    return CSeries::StatisticsOf(s->Snapshot());
}

}  // namespace

RealCurveSampler::RealCurveSampler(const PointTable& points, int pointCount,
                                   RealtimeCurve::PlotModel& plot, Clock& clock, Hooks hooks)
    : m_points(points),
      m_pointCount(pointCount),
      m_plot(plot),
      m_clock(clock),
      m_hooks(std::move(hooks)) {}

RealCurveSampler::~RealCurveSampler() {
    Stop();
}

void RealCurveSampler::Start() {
    std::lock_guard l(m_mutex);
    if (m_started || m_stop)
        return;
    m_started = true;
    m_thread = std::thread([this] { run(); });
}

void RealCurveSampler::Stop() {
    {
        std::lock_guard l(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool RealCurveSampler::running() const {
    std::lock_guard l(m_mutex);
    return m_started && !m_stop;
}

void RealCurveSampler::BetweenPasses(const std::function<void()>& change) {
    std::lock_guard l(m_passMutex);
    change();
}

void RealCurveSampler::run() {
    std::unique_lock l(m_mutex);
    while (!m_stop) {
        l.unlock();
        pass();
        l.lock();
        m_clock.waitUntil(l, m_cv, m_clock.after(kPeriod), [this] { return m_stop; });
    }
}

void RealCurveSampler::pass() {
    const auto now = static_cast<double>(RealtimeCurve::ToCurveSeconds(m_clock.wallNow()));
    float temp = kNoValue;
    float rh = kNoValue;
    {
        std::lock_guard l(m_passMutex);
        const int index = m_point;
        if (m_pointCount != 0 && index >= 0 && index < kMaxPoints) {
            const MonitorPoint& p = m_points[static_cast<std::size_t>(index)];
            // Each field read once: the link may write it again at any moment.
            temp = p.Temp;
            rh = p.RH;
            if (p.LinkState == kCommFault)
                temp = rh = kNoValue;
        }
        if (temp != kNoValue && rh != kNoValue) {
            m_plot.AppendSample(0, now, temp, m_gap);
            m_plot.AppendSample(1, now, rh, m_gap);
            m_gap = false;
        } else {
            m_gap = true;
        }
    }
    // The window always shows the last ten minutes, and so does a reset after a zoom.
    m_plot.TimeAxis().SetRangeAndHome(now - kWindowSeconds, now);
    if (m_hooks.repaint)
        m_hooks.repaint();

    RealCurveTexts texts;
    texts.current = StatisticsText(temp, rh);
    texts.stats = MakeStatTexts(statisticsOf(m_plot.Series(0)), statisticsOf(m_plot.Series(1)));
    if (m_hooks.texts)
        m_hooks.texts(texts);
    m_passes.fetchAdd(1);
}

}  // namespace vth
