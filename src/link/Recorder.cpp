#include "link/Recorder.h"

#include "audit/AuditLog.h"
#include "db/NodeStore.h"
#include "db/PrepareDatabaseFiles.h"

namespace vth {

Recorder::Recorder(Notifier& notifier, std::unique_ptr<SerialPort> port, Clock& clock)
    : m_notifier(notifier),
      m_link(m_settings, m_points, notifier, std::move(port), clock),
      m_replies(m_link, m_points, m_settings, notifier, clock),
      m_sms(notifier, clock),
      m_alarms(m_points, m_settings, notifier, m_replies.storage(), clock) {
    m_alarms.addListener(&m_sms);
    m_replies.setLiveObserver([this](int index, bool reading) {
        if (reading)
            m_alarms.onReading(index);
        else
            m_alarms.onLinkState(index);
    });
    m_replies.attach();
}

Recorder::~Recorder() { Shutdown(); }

bool Recorder::ClockIsValid(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900 >= 2016;
}

std::vector<std::string> Recorder::LoadSettings(const std::string& path) {
    return LoadSysSettings(m_settings, path);
}

DbFilesStatus Recorder::PrepareDatabases() {
    const DbFilesStatus status = PrepareDatabaseFiles(m_notifier);
    if (status == DbFilesStatus::Ready) {
        for (const std::string& text : StartAuditTrail(m_userLevel, std::time(nullptr)))
            m_notifier.showMessage(text);
        m_auditStarted = true;
    }
    return status;
}

void Recorder::OpenLink() {
    m_sms.start(SmsConfigOf(m_settings));
    m_alarms.start();
    m_link.Open(m_settings.CommPort);
}

void Recorder::RefreshSms() { m_sms.setConfig(SmsConfigOf(m_settings)); }

bool Recorder::LoadPoints() {
    const bool loaded = LoadPointsFromDatabase(m_points, m_notifier);
    m_alarms.takeNames(m_points);  // named here, on the thread that wrote the names
    return loaded;
}

void Recorder::Shutdown() {
    m_link.Close();
    m_alarms.stop();
    m_sms.stop();
    m_replies.stop();
    // Once per run, after the link's own database work has ended.
    if (m_auditStarted.exchange(false)) {
        AuditEntry stop;
        stop.userLevel = m_userLevel;
        stop.action = audit::kProgramStop;
        AppendAudit(stop);
    }
}

}  // namespace vth
