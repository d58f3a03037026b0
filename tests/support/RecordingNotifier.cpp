#include "support/RecordingNotifier.h"

#include <algorithm>

namespace vth::test {

void RecordingNotifier::pointChanged(int pointIndex) {
    std::lock_guard lock(m_mutex);
    if (pointIndex >= 0 && pointIndex < 255)
        ++m_changes[static_cast<std::size_t>(pointIndex)];
    m_cv.notify_all();
}

void RecordingNotifier::tileBound(int tileIndex, int pointIndex) {
    std::lock_guard lock(m_mutex);
    if (tileIndex == 0)
        m_bound = pointIndex;
    m_cv.notify_all();
}

void RecordingNotifier::showMessage(const std::string& text, const std::string& caption) {
    std::lock_guard lock(m_mutex);
    m_messages.push_back({text, caption});
    m_cv.notify_all();
}

bool RecordingNotifier::askYesNo(const std::string& text, const std::string& caption) {
    std::lock_guard lock(m_mutex);
    m_questions.push_back({text, caption});
    bool yes = false;
    if (!m_answers.empty()) {
        yes = m_answers.front();
        m_answers.pop_front();
    }
    m_cv.notify_all();
    return yes;
}

void RecordingNotifier::raiseCondition(Condition c, const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_conditionEvents.emplace_back(c, "raise: " + text);
    if (std::find(m_active.begin(), m_active.end(), c) == m_active.end())
        m_active.push_back(c);
    m_cv.notify_all();
}

void RecordingNotifier::clearCondition(Condition c, const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_conditionEvents.emplace_back(c, "clear: " + text);
    m_active.erase(std::remove(m_active.begin(), m_active.end(), c), m_active.end());
    m_cv.notify_all();
}

std::vector<std::string> RecordingNotifier::conditionEvents() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& [c, text] : m_conditionEvents)
        out.push_back(text);
    return out;
}

std::vector<std::string> RecordingNotifier::conditionEvents(Condition which) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& [c, text] : m_conditionEvents)
        if (c == which)
            out.push_back(text);
    return out;
}

bool RecordingNotifier::conditionActive(Condition c) const {
    std::lock_guard lock(m_mutex);
    return std::find(m_active.begin(), m_active.end(), c) != m_active.end();
}

void RecordingNotifier::answerNext(bool yes) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(yes);
}

std::vector<RecordingNotifier::Message> RecordingNotifier::messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<RecordingNotifier::Message> RecordingNotifier::questions() const {
    std::lock_guard lock(m_mutex);
    return m_questions;
}

int RecordingNotifier::changes(int pointIndex) const {
    std::lock_guard lock(m_mutex);
    return m_changes.at(static_cast<std::size_t>(pointIndex));
}

int RecordingNotifier::boundPoint() const {
    std::lock_guard lock(m_mutex);
    return m_bound;
}

bool RecordingNotifier::waitForMessage(const std::string& text,
                                       std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] {
        return std::any_of(m_messages.begin(), m_messages.end(),
                           [&](const Message& m) { return m.text == text; });
    });
}

}  // namespace vth::test
