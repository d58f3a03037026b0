#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ModemSim.h"
#include "SimLine.h"

namespace vth {

struct ModemSimServerOptions {
    std::string devicePath;  // empty: a new pseudo-terminal
    std::string linkPath;    // empty: none; else a symlink kept pointing at slavePath()
    std::optional<int> refusal;
    bool silent = false;
};

// Puts a ModemSim on a line: a worker thread reads what the client writes to the pty (or
// the device) and writes the modem's answers back. Tests drive it in-process; the
// vorn-modem-sim program wraps it for the demo.
class ModemSimServer {
public:
    using MessageSink = std::function<void(const ReceivedSms&)>;

    explicit ModemSimServer(ModemSimServerOptions options = {});
    ~ModemSimServer();
    ModemSimServer(const ModemSimServer&) = delete;
    ModemSimServer& operator=(const ModemSimServer&) = delete;

    // Opens the line and starts the worker; false with lastError() when it cannot.
    bool start();
    // Joins the worker, closes the line and removes the symlink.
    void stop();
    bool isRunning() const;

    std::string slavePath() const;
    const std::string& linkPath() const { return m_options.linkPath; }
    std::string lastError() const;

    // Called on the worker thread for every message complete.
    void setMessageSink(MessageSink sink);
    // Every message's PDU answered with +CMS ERROR: code; none: accepted again.
    void setRefusal(std::optional<int> cmsError);
    // Reads everything, answers nothing, takes no message.
    void setSilent(bool on) { m_silent.store(on); }

    // The modem unplugged: the line closes (the client's reads fail) and the symlink goes.
    // reappear() makes a new line, re-points the symlink and keeps what was received.
    bool vanish();
    bool reappear();

    std::vector<ReceivedSms> messages() const;
    std::vector<std::string> commands() const;
    std::size_t pduCount() const;
    // Waits until at least `count` messages are complete; the last check's result.
    bool waitForMessages(std::size_t count, int timeoutMs) const;
    // Waits until pred holds on the modem (checked after every byte batch handled).
    bool waitFor(const std::function<bool(const ModemSim&)>& pred, int timeoutMs) const;

private:
    void run();
    bool writeAll(const std::string& bytes);

    ModemSimServerOptions m_options;

    mutable std::mutex m_simMutex;
    mutable std::condition_variable m_simChanged;
    ModemSim m_sim;
    MessageSink m_sink;  // under m_simMutex

    mutable std::mutex m_ctl;
    SimLine m_line;  // m_ctl held, worker stopped to open or close
    std::string m_lastError;
    bool m_running = false;

    int m_wakeFd = -1;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
};

}  // namespace vth
