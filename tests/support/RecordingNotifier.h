#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/Notifier.h"

namespace vth::test {

// Records everything core code tells the operator and answers questions from a script.
class RecordingNotifier : public Notifier {
public:
    struct Message {
        std::string text;
        std::string caption;
    };

    void pointChanged(int pointIndex) override;
    void tileBound(int tileIndex, int pointIndex) override;
    void showMessage(const std::string& text, const std::string& caption) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    void raiseCondition(Condition c, const std::string& text) override;
    void clearCondition(Condition c, const std::string& text) override;

    void answerNext(bool yes);
    std::vector<Message> messages() const;
    std::vector<Message> questions() const;
    int changes(int pointIndex) const;
    // Every raise and clear in order, as "raise: text" / "clear: text"; of one condition
    // or of all.
    std::vector<std::string> conditionEvents() const;
    std::vector<std::string> conditionEvents(Condition c) const;
    bool conditionActive(Condition c) const;
    int boundPoint() const;  // last point bound to tile 0, -1 if none
    bool waitForMessage(const std::string& text,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Message> m_messages;
    std::vector<Message> m_questions;
    std::deque<bool> m_answers;
    std::vector<int> m_changes = std::vector<int>(255, 0);
    int m_bound = -1;
    std::vector<std::pair<Condition, std::string>> m_conditionEvents;
    std::vector<Condition> m_active;
};

}  // namespace vth::test
