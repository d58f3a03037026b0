#include "views/HisCurveQueryThread.h"

#include "db/DbSession.h"
#include "views/HisCurveLines.h"
#include "views/curve/CurveTime.h"

namespace vth {

using RealtimeCurve::CSeries;
using RealtimeCurve::LineStatistics;

HisCurveQueryThread::HisCurveQueryThread(RealtimeCurve::PlotModel& plot, Notifier& notifier,
                                         Clock& clock, Hooks hooks)
    : m_plot(plot), m_notifier(notifier), m_clock(clock), m_hooks(std::move(hooks)) {
    m_thread = std::thread([this] { run(); });
}

HisCurveQueryThread::~HisCurveQueryThread() {
    Stop();
}

bool HisCurveQueryThread::Start(const HisCurveRequest& request) {
    {
        std::lock_guard l(m_mutex);
        if (m_busy || m_stop)
            return false;
        m_busy = true;
        m_request = request;
    }
    m_cv.notify_all();
    return true;
}

bool HisCurveQueryThread::busy() const {
    std::lock_guard l(m_mutex);
    return m_busy;
}

void HisCurveQueryThread::Stop() {
    m_stopRows = true;
    {
        std::lock_guard l(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void HisCurveQueryThread::run() {
    std::unique_lock l(m_mutex);
    for (;;) {
        m_cv.wait(l, [this] { return m_stop || m_request; });
        if (m_stop)
            return;
        const HisCurveRequest request = *m_request;
        m_request.reset();
        l.unlock();
        pass(request);
        l.lock();
        m_busy = false;
        ++m_finished;
        if (m_stop)
            return;
        l.unlock();
        if (m_hooks.done)
            m_hooks.done();
        l.lock();
    }
}

void HisCurveQueryThread::pass(const HisCurveRequest& request) {
    if (request.pointId <= 0)
        return;
    std::vector<HisChartLineData> rows;
    const char* failure = nullptr;
    {
        DbSession s;
        if (!s.ok())
            failure = kHisCurveConnectError;
        else if (!ReadHisCurveRows(s.db(), MakeHisCurveStatement(request), m_stopRows, rows))
            failure = kHisCurveQueryError;
    }
    if (m_stopRows)
        return;
    if (failure) {
        rows.clear();
        m_notifier.postMessage(failure);
    }

    HisCurveLines lines = BuildHisCurveLines(rows, RealtimeCurve::ToCurveSeconds(m_clock.wallNow()));
    // The rows are let go as soon as the lines are built, however many there were.
    std::vector<HisChartLineData>().swap(rows);
    for (const auto& s : lines.temperature) m_plot.AppendSample(0, s.time, s.value);
    for (const auto& s : lines.humidity) m_plot.AppendSample(1, s.time, s.value);
    m_plot.TimeAxis().SetRange(lines.time.min, lines.time.max);
    if (m_hooks.repaint)
        m_hooks.repaint();

    // A line switched off shows no statistics, as on the chart.
    auto shown = [this](int i, const LineStatistics& s) {
        const CSeries* line = m_plot.Series(i);
        return line && line->visible() ? s : LineStatistics{};
    };
    if (m_hooks.texts)
        m_hooks.texts(MakeStatTexts(shown(0, lines.temperatureStats),
                                    shown(1, lines.humidityStats)));
}

}  // namespace vth
