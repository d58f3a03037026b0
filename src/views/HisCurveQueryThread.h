#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "common/Clock.h"
#include "common/Notifier.h"
#include "views/CurveTexts.h"
#include "views/HisCurveQuery.h"
#include "views/curve/PlotModel.h"

namespace vth {

// The history curve's query thread: made waiting with the chart frame, it runs one
// query per request — the rows of the period under the database lock, the lines built
// and appended to the chart, the statistics texts from all rows — and waits again.
// Database messages are posted through the notifier after the session has ended.
// The destructor stops a query under way and joins the thread.
class HisCurveQueryThread {
public:
    struct Hooks {
        std::function<void()> repaint;
        std::function<void(const CurveStatTexts&)> texts;
        std::function<void()> done;  // after every request, also a failed one
    };

    HisCurveQueryThread(RealtimeCurve::PlotModel& plot, Notifier& notifier, Clock& clock,
                        Hooks hooks);
    ~HisCurveQueryThread();
    HisCurveQueryThread(const HisCurveQueryThread&) = delete;
    HisCurveQueryThread& operator=(const HisCurveQueryThread&) = delete;

    // Hands a request over; false (and nothing happens) while one is still running.
    bool Start(const HisCurveRequest& request);
    bool busy() const;
    std::uint64_t finished() const { return m_finished.load(); }
    void Stop();

private:
    void run();
    void pass(const HisCurveRequest& request);

    RealtimeCurve::PlotModel& m_plot;
    Notifier& m_notifier;
    Clock& m_clock;
    const Hooks m_hooks;

    std::atomic<bool> m_stopRows{false};
    std::atomic<std::uint64_t> m_finished{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::optional<HisCurveRequest> m_request;  // m_mutex
    bool m_busy = false;                       // m_mutex
    bool m_stop = false;                       // m_mutex
    std::thread m_thread;
};

}  // namespace vth
