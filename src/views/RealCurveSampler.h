#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "common/Clock.h"
#include "common/Relaxed.h"
#include "link/PointTable.h"
#include "views/CurveTexts.h"
#include "views/curve/PlotModel.h"

namespace vth {

struct RealCurveTexts {
    std::string current;
    CurveStatTexts stats;
    bool operator==(const RealCurveTexts&) const = default;
};

// The real-time curve's sampling thread: once a second it appends the plotted point's
// temperature and humidity to the two lines, moves the time axis to the last ten
// minutes, asks for a repaint and hands over the four texts. A point without a reading
// (no value, or in the fault state) adds no sample, and the next sample after such a
// pause starts a new segment, so the line shows a gap rather than bridging it.
//
// Started at the page's first showing, stopped and joined by Stop or the destructor;
// the hooks run on the sampling thread and must stay valid until then.
class RealCurveSampler {
public:
    static constexpr std::chrono::milliseconds kPeriod{1000};
    static constexpr int kWindowSeconds = 600;

    struct Hooks {
        std::function<void()> repaint;
        std::function<void(const RealCurveTexts&)> texts;
    };

    // `pointCount` 0 means there is no point to read.
    RealCurveSampler(const PointTable& points, int pointCount, RealtimeCurve::PlotModel& plot,
                     Clock& clock, Hooks hooks);
    ~RealCurveSampler();
    RealCurveSampler(const RealCurveSampler&) = delete;
    RealCurveSampler& operator=(const RealCurveSampler&) = delete;

    // The first call starts the thread; later ones change nothing.
    void Start();
    // Ends the thread and waits for it. Also when it was never started.
    void Stop();
    bool running() const;
    std::uint64_t passes() const { return m_passes.load(); }

    // The plotted point by its index in the table, -1 for none.
    int boundPoint() const { return m_point.load(); }
    // Runs `change` between two passes, so a rebinding that clears the lines never
    // meets a pass that read the old point and appends after the clearing.
    void BetweenPasses(const std::function<void()>& change);
    // Only inside BetweenPasses (or before Start).
    void Bind(int pointIndex) { m_point = pointIndex; }

private:
    void run();
    void pass();

    const PointTable& m_points;
    const int m_pointCount;
    RealtimeCurve::PlotModel& m_plot;
    Clock& m_clock;
    const Hooks m_hooks;

    Relaxed<int32_t> m_point{-1};
    Relaxed<std::uint64_t> m_passes{0};
    std::mutex m_passMutex;
    bool m_gap = true;  // m_passMutex: the next sample starts a new segment

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;     // m_mutex
    bool m_started = false;  // m_mutex
    std::thread m_thread;
};

}  // namespace vth
