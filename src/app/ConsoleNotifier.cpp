#include "app/ConsoleNotifier.h"

#include <ctime>

#include "link/NodeFrame.h"

namespace vth {

std::string linkStateText(int32_t state) {
    switch (state) {
        case kOnline: return "online";
        case kCommFault: return "fault";
        default: return "not-polled";
    }
}

void ConsoleNotifier::printLine(const std::string& line) {
    std::lock_guard lock(m_mutex);
    printLocked(line);
}

void ConsoleNotifier::printLocked(const std::string& line) {
    std::fprintf(m_out, "%s %s\n", formatLocalTime(std::time(nullptr)).c_str(), line.c_str());
    std::fflush(m_out);
}

void ConsoleNotifier::pointChanged(int index) {
    if (!m_points || index < 0 || index >= kMaxPoints)
        return;
    const MonitorPoint& p = (*m_points)[static_cast<std::size_t>(index)];
    char buf[128];
    std::snprintf(buf, sizeof buf, "node %d temp %.1f rh %.1f %s", index + 1,
                  static_cast<double>(p.Temp.load()), static_cast<double>(p.RH.load()),
                  linkStateText(p.LinkState).c_str());
    printLine(buf);
}

void ConsoleNotifier::tileBound(int, int pointIndex) {
    printLine("identified node " + std::to_string(pointIndex + 1));
}

void ConsoleNotifier::showMessage(const std::string& text, const std::string& caption) {
    printLine("message: " + (caption.empty() ? std::string() : "[" + caption + "] ") + text);
}

bool ConsoleNotifier::askYesNo(const std::string& text, const std::string& caption) {
    printLine("question (answered No): [" + caption + "] " + text);
    return false;
}

// Decided and printed under one lock: a raise and a clear from two threads cannot print
// in the opposite order of their effect.
void ConsoleNotifier::raiseCondition(Condition c, const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (m_conditions.raise(c, text))
        printLocked("condition: " + text);
}

void ConsoleNotifier::clearCondition(Condition c, const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (m_conditions.clear(c))
        printLocked(text.empty() ? std::string("condition cleared") : "recovered: " + text);
}

namespace {
// "node 7 冷库一 温度上限报警 36.0/55.0 1.0/Normal"; communication events have no values.
std::string alarmText(const AlarmNotice& n) {
    std::string s = "node " + std::to_string(n.pointId) + " " + n.pointName + " " + n.event;
    if (n.kind == AlarmKind::Limits) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %.1f/%.1f", static_cast<double>(n.temperature),
                      static_cast<double>(n.humidity));
        s += buf;
    }
    if (!n.deviation.empty())
        s += " " + n.deviation;
    return s;
}
}  // namespace

void ConsoleNotifier::onAlarmStarted(const AlarmNotice& notice) {
    printLine("alarm: " + alarmText(notice));
}

void ConsoleNotifier::onAlarmEnded(const AlarmNotice& notice) {
    printLine("alarm end: " + alarmText(notice));
}

void ConsoleNotifier::onAlarmsReset() { printLine("alarms off: live alarms switched off"); }

}  // namespace vth
