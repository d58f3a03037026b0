#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "alarm/AlarmListener.h"
#include "alarm/GsmModem.h"
#include "alarm/SmsConfig.h"
#include "alarm/SmsQueue.h"
#include "alarm/SmsSchedule.h"
#include "alarm/SmsTestResult.h"
#include "common/Clock.h"
#include "common/Notifier.h"
#include "link/SerialPort.h"

namespace vth {

// Sends the alarm text messages through the GSM modem on a thread of its own, so neither
// the link nor the windows ever wait for the modem. Alarm events become messages by the
// schedule's rules; messages wait in a bounded queue and are retried with a growing pause
// while the modem is absent or refuses. Such an outage is reported once, as a lasting
// condition, and withdrawn when a message goes through again. While text messages are on,
// the modem is opened at start and checked now and then, so an outage shows before an
// alarm needs it.
class SmsSender : public AlarmListener {
public:
    using PortFactory = std::function<std::unique_ptr<SerialPort>()>;
    using TestDone = std::function<void(const SmsTestResult&)>;

    static constexpr std::chrono::seconds kFirstRetry{10};
    static constexpr std::chrono::seconds kLongestRetry{300};
    static constexpr std::chrono::seconds kIdleCheck{600};
    // A message the modem refuses this often is given up (a number the network rejects
    // must not hold back the ones behind it for ever).
    static constexpr int kMaxRefusals = 5;
    // Relative validity 0xA7: one day; an alarm told later than that is no news.
    static constexpr uint8_t kValidity = 0xA7;

    struct Counts {
        uint64_t sent = 0;        // messages the modem accepted
        uint64_t dropped = 0;     // given way in a full queue
        uint64_t refused = 0;     // given up after kMaxRefusals
        uint64_t unsendable = 0;  // numbers that are no phone number
        std::size_t queued = 0;
    };

    // `portFactory` makes the modem's port (default: a termios serial port).
    explicit SmsSender(Notifier& notifier, Clock& clock = SystemClock(),
                       PortFactory portFactory = {}, ModemTimeouts timeouts = {});
    ~SmsSender() override;
    SmsSender(const SmsSender&) = delete;
    SmsSender& operator=(const SmsSender&) = delete;

    // From now on messages are taken (with an enabled configuration) and tests too. The
    // thread starts when there is something to do: an enabled configuration or a test;
    // until then the sender costs nothing.
    void start(const SmsConfig& config);
    // Ends the modem's wait in progress, joins the thread and closes the port. Messages
    // still queued are lost with the program.
    void stop();
    // New settings from the sheet. Switched off, the queue is emptied and the modem
    // released; another port is opened for the next message.
    void setConfig(const SmsConfig& config);

    void onAlarmStarted(const AlarmNotice& notice) override;
    void onAlarmRepeated(const AlarmNotice& notice) override;
    void onAlarmEnded(const AlarmNotice& notice) override;
    void onAlarmsReset() override;

    // Queues one message as the alarms do (ignored while switched off).
    void queue(SmsMessage message);
    // The "发送" button: the text to the number through the configured port, ahead of
    // the queue and tried once. `done` runs on the sender's thread. False when another
    // test still waits, or outside start() … stop().
    bool sendTest(const std::string& number, const std::string& text, TestDone done);

    Counts counts() const;

    static std::string downText(const std::string& port, const std::string& answer);
    static std::string backText(const std::string& port, uint64_t droppedMeanwhile);

private:
    struct TestRequest {
        std::string number;
        std::string text;
        TestDone done;
    };
    // How one try of the queue's front ended.
    struct Attempt {
        ModemReply reply;
        bool unsendable = false;
    };

    void launchLocked();
    void run();
    // One piece of work, m_mutex released while the modem is busy; false for nothing to do.
    bool step(std::unique_lock<std::mutex>& lock, const SmsConfig& config, Clock::TimePoint now);
    Clock::TimePoint nextWake(const SmsConfig& config) const;
    void sendFront(std::unique_lock<std::mutex>& lock, const SmsQueue::Entry& entry,
                   const SmsConfig& config);
    void checkModem(std::unique_lock<std::mutex>& lock, const SmsConfig& config);
    bool wakeReason() const { return m_stop || m_wakeup || m_test.has_value(); }
    void pushLocked(std::vector<SmsMessage> messages);
    Attempt deliver(const SmsQueue::Entry& entry, const SmsConfig& config);
    ModemReply sendText(const std::string& number, const std::string& text, const SmsConfig& config,
                        std::string* encodeError);
    ModemReply ensureOpen(const SmsConfig& config);
    void runTest(const TestRequest& test, const SmsConfig& config);
    // The thread's bookkeeping after a try; m_mutex held.
    void noteSuccess(Clock::TimePoint now);
    void noteFailure(Clock::TimePoint now);
    // Reported without m_mutex held.
    void reportDown(const SmsConfig& config, const ModemReply& reply);
    void reportBack(const SmsConfig& config);
    void reportUnsendable(const std::string& number);

    Notifier& m_notifier;
    Clock& m_clock;
    std::unique_ptr<SerialPort> m_port;
    GsmModem m_modem;  // the thread's alone

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    SmsConfig m_config;
    SmsSchedule m_schedule;
    SmsQueue m_queue;
    std::optional<TestRequest> m_test;
    bool m_stop = false;
    bool m_wakeup = false;
    bool m_reopen = false;   // the port name changed
    bool m_started = false;  // between start() and stop()
    bool m_running = false;  // the thread exists
    Counts m_counts;
    Clock::TimePoint m_retryAt{};
    Clock::TimePoint m_idleCheckAt{};
    int m_failures = 0;

    // The thread's alone.
    bool m_down = false;
    uint64_t m_droppedAtDown = 0;
    uint8_t m_reference = 0;
    std::set<std::string> m_badNumbersTold;

    std::thread m_thread;
};

}  // namespace vth
