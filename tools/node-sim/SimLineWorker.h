#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "SimLine.h"

namespace vth {

// A simulator's line and the worker thread that serves it: start() opens the line and
// runs serve() on the worker, stop() wakes the worker through an eventfd, joins it and
// closes the line. What the simulated device holds survives a stop, so unplug() and
// replug() act like pulling an adapter and putting it back. A subclass's destructor
// calls stop(), because the worker runs the subclass's serve().
class SimLineWorker {
public:
    SimLineWorker(const SimLineWorker&) = delete;
    SimLineWorker& operator=(const SimLineWorker&) = delete;

    // Opens the line and starts the worker; false with lastError() when it cannot.
    bool start();
    // Joins the worker, closes the line and removes the symlink. start() may follow.
    void stop();
    bool isRunning() const;

    // The line closes, the client's reads fail and the symlink goes away; replug() makes
    // a new pty (or reopens the device) and points the symlink at it. Each is false when
    // the line is already so.
    bool unplug();
    bool replug();

    // The path a client opens: the pty slave, or the device path.
    std::string slavePath() const;
    const std::string& linkPath() const { return m_linkPath; }
    std::string lastError() const;

protected:
    using Clock = std::chrono::steady_clock;

    // An empty devicePath makes a pseudo-terminal; an empty linkPath no symlink.
    SimLineWorker(std::string devicePath, std::string linkPath);
    virtual ~SimLineWorker();

    // The worker's loop: returns once stopping(), or when the line cannot be served.
    virtual void serve() = 0;

    // Valid while the worker runs: the line is opened and closed only with it stopped.
    int lineFd() const { return m_line.fd(); }
    bool stopping() const { return m_stop.load(); }
    // Waits up to timeoutMs (-1: no limit) for the line: its poll events, 0 when the time
    // ran out; nullopt when stop() was asked or the wait failed.
    std::optional<short> waitForLine(int timeoutMs);
    // False when stop() was asked before the deadline.
    bool sleepUntil(Clock::time_point deadline);
    // Runs fn with the line held open; false, without running it, when it is closed.
    bool withOpenLine(const std::function<bool()>& fn);

private:
    const std::string m_devicePath;
    const std::string m_linkPath;

    mutable std::mutex m_ctl;  // start/stop, the line and its path
    SimLine m_line;            // m_ctl held, worker stopped to open or close
    std::string m_lastError;
    bool m_running = false;

    int m_wakeFd = -1;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
};

}  // namespace vth
