#include "alarm/SmsSender.h"

#include <algorithm>

#include "link/PosixSerialPort.h"

namespace vth {

namespace {

std::unique_ptr<SerialPort> makePosixPort() {
    return std::make_unique<PosixSerialPort>();
}

}  // namespace

SmsSender::SmsSender(Notifier& notifier, Clock& clock, PortFactory portFactory,
                     ModemTimeouts timeouts)
    : m_notifier(notifier),
      m_clock(clock),
      m_port(portFactory ? portFactory() : makePosixPort()),
      m_modem(*m_port, timeouts) {}

SmsSender::~SmsSender() {
    stop();
}

void SmsSender::start(const SmsConfig& config) {
    std::lock_guard lock(m_mutex);
    if (m_started)
        return;
    m_config = config;
    m_started = true;
    m_stop = false;
    m_retryAt = m_clock.now();
    if (config.enabled)
        launchLocked();
}

void SmsSender::launchLocked() {
    if (m_running || !m_started)
        return;
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

void SmsSender::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_started)
            return;
        m_started = false;
        m_stop = true;
    }
    m_cv.notify_all();
    // A modem that takes its time over a message must not hold up the program's end.
    m_port->wake();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_test.reset();
}

void SmsSender::setConfig(const SmsConfig& config) {
    {
        std::lock_guard lock(m_mutex);
        if (config.port != m_config.port)
            m_reopen = true;
        if (!config.enabled)
            m_queue.clear();
        // Settings saved after an outage deserve a prompt new try.
        m_retryAt = m_clock.now();
        m_failures = 0;
        m_config = config;
        m_wakeup = true;
        if (config.enabled)
            launchLocked();
    }
    m_cv.notify_all();
}

void SmsSender::pushLocked(std::vector<SmsMessage> messages) {
    for (SmsMessage& m : messages) m_queue.push(std::move(m));
    m_counts.dropped = m_queue.dropped();
    m_wakeup = true;
}

void SmsSender::onAlarmStarted(const AlarmNotice& notice) {
    {
        std::lock_guard lock(m_mutex);
        pushLocked(m_schedule.started(notice, m_clock.now(), m_config));
    }
    m_cv.notify_all();
}

void SmsSender::onAlarmRepeated(const AlarmNotice& notice) {
    std::lock_guard lock(m_mutex);
    m_schedule.repeated(notice);
}

void SmsSender::onAlarmEnded(const AlarmNotice& notice) {
    {
        std::lock_guard lock(m_mutex);
        pushLocked(m_schedule.ended(notice, m_config));
        // The reminders of the alarm are off the schedule: the wait's deadline changed.
        m_wakeup = true;
    }
    m_cv.notify_all();
}

void SmsSender::onAlarmsReset() {
    {
        std::lock_guard lock(m_mutex);
        m_schedule.reset();
        m_wakeup = true;
    }
    m_cv.notify_all();
}

void SmsSender::queue(SmsMessage message) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_config.enabled)
            return;
        pushLocked({std::move(message)});
    }
    m_cv.notify_all();
}

bool SmsSender::sendTest(const std::string& number, const std::string& text, TestDone done) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_started || m_test)
            return false;
        m_test = TestRequest{number, text, std::move(done)};
        launchLocked();
    }
    m_cv.notify_all();
    return true;
}

SmsSender::Counts SmsSender::counts() const {
    std::lock_guard lock(m_mutex);
    Counts c = m_counts;
    c.queued = m_queue.size();
    return c;
}

std::string SmsSender::downText(const std::string& port, const std::string& answer) {
    return "短信猫无法使用：" + port + (answer.empty() ? std::string() : "（" + answer + "）");
}

std::string SmsSender::backText(const std::string& port, uint64_t droppedMeanwhile) {
    std::string text = "短信猫已恢复：" + port;
    if (droppedMeanwhile > 0)
        text += "（队列已满，丢弃最早的" + std::to_string(droppedMeanwhile) + "条短信）";
    return text;
}

void SmsSender::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        m_wakeup = false;
        const Clock::TimePoint now = m_clock.now();
        pushLocked(m_schedule.due(now, m_config));
        m_wakeup = false;
        const SmsConfig config = m_config;
        if (!step(lock, config, now))
            m_clock.waitUntil(lock, m_cv, nextWake(config), [this] { return wakeReason(); });
    }
    lock.unlock();
    m_modem.close();
}

bool SmsSender::step(std::unique_lock<std::mutex>& lock, const SmsConfig& config,
                     Clock::TimePoint now) {
    if (m_test) {
        const TestRequest test = std::move(*m_test);
        m_test.reset();
        lock.unlock();
        runTest(test, config);
        lock.lock();
        return true;
    }
    if (m_reopen || (!config.enabled && (m_modem.isOpen() || m_down))) {
        m_reopen = false;
        lock.unlock();
        m_modem.close();
        // Switched off: an outage of a modem nobody uses is no outage.
        if (!config.enabled && m_down) {
            m_down = false;
            m_notifier.clearCondition(Condition::SmsModemDown, {});
        }
        lock.lock();
        return true;
    }
    if (!config.enabled || now < m_retryAt)
        return false;
    if (const auto entry = m_queue.front()) {
        sendFront(lock, *entry, config);
        return true;
    }
    if (!m_modem.isOpen() || now >= m_idleCheckAt) {
        checkModem(lock, config);
        return true;
    }
    return false;
}

Clock::TimePoint SmsSender::nextWake(const SmsConfig& config) const {
    Clock::TimePoint at = m_schedule.nextDue(config);
    if (!config.enabled)
        return at;
    const bool idle = m_queue.empty() && m_modem.isOpen();
    return std::min(at, idle ? std::max(m_idleCheckAt, m_retryAt) : m_retryAt);
}

void SmsSender::sendFront(std::unique_lock<std::mutex>& lock, const SmsQueue::Entry& entry,
                          const SmsConfig& config) {
    lock.unlock();
    const Attempt a = deliver(entry, config);
    const bool stopped = a.reply.status == ModemReply::Status::Interrupted;
    if (a.unsendable)
        reportUnsendable(entry.message.number);
    else if (a.reply.ok())
        reportBack(config);
    else if (!stopped)
        reportDown(config, a.reply);
    lock.lock();
    if (a.unsendable) {
        m_queue.pop(entry.id);
        ++m_counts.unsendable;
    } else if (a.reply.ok()) {
        m_queue.pop(entry.id);
        ++m_counts.sent;
        noteSuccess(m_clock.now());
    } else if (!stopped) {
        if (a.reply.status == ModemReply::Status::Refused &&
            m_queue.refuse(entry.id) >= kMaxRefusals) {
            m_queue.pop(entry.id);
            ++m_counts.refused;
        }
        noteFailure(m_clock.now());
    }
}

void SmsSender::checkModem(std::unique_lock<std::mutex>& lock, const SmsConfig& config) {
    lock.unlock();
    // A modem just opened has answered; one open a while is asked whether it is still there.
    const ModemReply r = m_modem.isOpen() ? m_modem.command("AT") : ensureOpen(config);
    const bool stopped = r.status == ModemReply::Status::Interrupted;
    if (r.ok())
        reportBack(config);
    else if (!stopped)
        reportDown(config, r);
    lock.lock();
    if (r.ok())
        noteSuccess(m_clock.now());
    else if (!stopped)
        noteFailure(m_clock.now());
}

void SmsSender::noteSuccess(Clock::TimePoint now) {
    m_failures = 0;
    m_retryAt = now;
    m_idleCheckAt = now + kIdleCheck;
}

void SmsSender::noteFailure(Clock::TimePoint now) {
    auto pause = kFirstRetry;
    for (int i = 0; i < m_failures && pause < kLongestRetry; ++i) pause *= 2;
    m_retryAt = now + std::min(pause, kLongestRetry);
    ++m_failures;
}

ModemReply SmsSender::ensureOpen(const SmsConfig& config) {
    if (m_modem.isOpen())
        return {};
    return m_modem.open(config.port);
}

ModemReply SmsSender::sendText(const std::string& number, const std::string& text,
                               const SmsConfig& config, std::string* encodeError) {
    SmsSubmitOptions options;
    options.centre = config.centre;
    options.validity = kValidity;
    options.reference = m_reference++;
    const SmsEncoding encoding = EncodeSmsSubmit(number, text, options);
    if (!encoding.ok()) {
        *encodeError = encoding.error;
        return {ModemReply::Status::Refused, -1, encoding.error};
    }
    ModemReply r = ensureOpen(config);
    for (const SmsPdu& part : encoding.parts) {
        if (!r.ok())
            break;
        r = m_modem.sendPdu(part);
    }
    // A modem that went quiet mid-message is opened afresh for the next try.
    if (r.status == ModemReply::Status::NoAnswer)
        m_modem.close();
    return r;
}

SmsSender::Attempt SmsSender::deliver(const SmsQueue::Entry& entry, const SmsConfig& config) {
    Attempt a;
    std::string encodeError;
    a.reply = sendText(entry.message.number, entry.message.text, config, &encodeError);
    a.unsendable = !encodeError.empty();
    return a;
}

void SmsSender::runTest(const TestRequest& test, const SmsConfig& config) {
    SmsTestResult result;
    result.port = config.port;
    result.reply = sendText(test.number, test.text, config, &result.error);
    if (test.done)
        test.done(result);
    // With text messages off the port is only borrowed for the test.
    if (!config.enabled)
        m_modem.close();
}

void SmsSender::reportDown(const SmsConfig& config, const ModemReply& reply) {
    if (m_down)
        return;
    m_down = true;
    {
        std::lock_guard lock(m_mutex);
        m_droppedAtDown = m_queue.dropped();
    }
    m_notifier.raiseCondition(Condition::SmsModemDown, downText(config.port, reply.answer));
}

void SmsSender::reportBack(const SmsConfig& config) {
    if (!m_down)
        return;
    m_down = false;
    uint64_t dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped = m_queue.dropped() - m_droppedAtDown;
    }
    m_notifier.clearCondition(Condition::SmsModemDown, backText(config.port, dropped));
}

void SmsSender::reportUnsendable(const std::string& number) {
    if (!m_badNumbersTold.insert(number).second)
        return;
    m_notifier.postMessage("短信号码格式不正确，未发送：" + number);
}

}  // namespace vth
