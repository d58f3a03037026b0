#pragma once

#include <cstdio>
#include <mutex>

#include "alarm/AlarmListener.h"
#include "app/ConditionBoard.h"
#include "common/Notifier.h"
#include "link/PointTable.h"

namespace vth {

// Headless mode's operator: every message text and every live reading becomes one line on
// standard error; questions are answered No. A lasting condition gives one line when it
// begins and one when it ends, however often it is raised meanwhile; so does an alarm.
class ConsoleNotifier : public Notifier, public AlarmListener {
public:
    explicit ConsoleNotifier(std::FILE* out = stderr) : m_out(out) {}
    // Live readings are printed from this table once it is given.
    void attach(const PointTable& points) { m_points = &points; }

    void pointChanged(int pointIndex) override;
    void tileBound(int tileIndex, int pointIndex) override;
    void showMessage(const std::string& text, const std::string& caption) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    void raiseCondition(Condition c, const std::string& text) override;
    void clearCondition(Condition c, const std::string& text) override;

    void onAlarmStarted(const AlarmNotice& notice) override;
    void onAlarmEnded(const AlarmNotice& notice) override;
    void onAlarmsReset() override;

    void printLine(const std::string& line);

private:
    void printLocked(const std::string& line);  // m_mutex held

    ConditionBoard m_conditions;  // m_mutex
    const PointTable* m_points = nullptr;
    std::FILE* m_out;
    std::mutex m_mutex;
};

std::string linkStateText(int32_t state);

}  // namespace vth
