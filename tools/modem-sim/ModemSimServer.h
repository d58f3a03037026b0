#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ModemSim.h"
#include "SimLineWorker.h"

namespace vth {

struct ModemSimServerOptions {
    std::string devicePath;  // empty: a new pseudo-terminal
    std::string linkPath;    // empty: none; else a symlink kept pointing at slavePath()
    std::optional<int> refusal;
    bool silent = false;
};

// Puts a ModemSim on a line: the worker reads what the client writes to the pty (or the
// device) and writes the modem's answers back. Tests drive it in-process; the
// vorn-modem-sim program wraps it for the demo.
class ModemSimServer : public SimLineWorker {
public:
    using MessageSink = std::function<void(const ReceivedSms&)>;

    explicit ModemSimServer(ModemSimServerOptions options = {});
    ~ModemSimServer() override;

    // Called on the worker thread for every message complete.
    void setMessageSink(MessageSink sink);
    // Every message's PDU answered with +CMS ERROR: code; none: accepted again.
    void setRefusal(std::optional<int> cmsError);
    // Reads everything, answers nothing, takes no message.
    void setSilent(bool on) { m_silent.store(on); }

    // The modem unplugged and back: what was received stays.
    bool vanish() { return unplug(); }
    bool reappear() { return replug(); }

    std::vector<ReceivedSms> messages() const;
    std::vector<std::string> commands() const;
    std::size_t pduCount() const;
    // Waits until at least `count` messages are complete; the last check's result.
    bool waitForMessages(std::size_t count, int timeoutMs) const;
    // Waits until pred holds on the modem (checked after every byte batch handled).
    bool waitFor(const std::function<bool(const ModemSim&)>& pred, int timeoutMs) const;

private:
    void serve() override;
    bool writeAll(const std::string& bytes);

    mutable std::mutex m_simMutex;
    mutable std::condition_variable m_simChanged;
    ModemSim m_sim;
    MessageSink m_sink;  // under m_simMutex

    std::atomic<bool> m_silent{false};
};

}  // namespace vth
