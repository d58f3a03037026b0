#include "link/Recorder.h"

#include "db/NodeStore.h"
#include "db/PrepareDatabaseFiles.h"

namespace vth {

Recorder::Recorder(Notifier& notifier, std::unique_ptr<SerialPort> port)
    : m_notifier(notifier),
      m_link(m_settings, m_points, notifier, std::move(port)),
      m_replies(m_link, m_points, m_settings, notifier) {
    m_replies.attach();
}

Recorder::~Recorder() { Shutdown(); }

bool Recorder::ClockIsValid(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900 >= 2016;
}

void Recorder::LoadSettings(const std::string& path) { LoadSysSettings(m_settings, path); }

void Recorder::PrepareDatabases() { PrepareDatabaseFiles(m_notifier); }

void Recorder::OpenLink() { m_link.Open(m_settings.CommPort); }

bool Recorder::LoadPoints() { return LoadPointsFromDatabase(m_points, m_notifier); }

void Recorder::Shutdown() { m_link.Close(); }

}  // namespace vth
