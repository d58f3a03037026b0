#include "app/ConditionBoard.h"

#include <algorithm>

namespace vth {

ConditionPresentation presentationOf(Condition c) {
    switch (c) {
        // The operator has to act (plug the adapter back in), so the box stays up.
        case Condition::PortLost: return {true, false, true, false};
        // Records are at risk: told once, then kept in view while collection retries.
        case Condition::StorageFailing: return {false, true, false, true};
        // The main database still takes every row: no box interrupts the operator.
        case Condition::BackupUnwritable: return {false, false, false, true};
        // Alarms go untold while it lasts: told once, kept in view until a message goes.
        case Condition::SmsModemDown: return {false, true, false, true};
    }
    return {false, true, false, false};
}

bool ConditionBoard::raise(Condition c, const std::string& text) {
    if (active(c))
        return false;
    dropNotes(c);
    m_entries.insert(m_entries.begin(), Entry{c, text, std::nullopt});
    return true;
}

bool ConditionBoard::clear(Condition c, const std::string& note, Clock::time_point noteUntil) {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [c](const Entry& e) {
        return e.condition == c && !e.until;
    });
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    // One note per condition at most, so the list never grows past two per condition.
    dropNotes(c);
    if (!note.empty())
        m_entries.insert(m_entries.begin(), Entry{c, note, noteUntil});
    return true;
}

bool ConditionBoard::active(Condition c) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [c](const Entry& e) { return e.condition == c && !e.until; });
}

void ConditionBoard::dropNotes(Condition c) {
    std::erase_if(m_entries, [c](const Entry& e) { return e.condition == c && e.until; });
}

std::string ConditionBoard::statusText(Clock::time_point now) const {
    std::string out;
    for (const Entry& e : m_entries) {
        if (e.text.empty() || (e.until && *e.until <= now))
            continue;
        if (!out.empty())
            out += kSeparator;
        out += e.text;
    }
    return out;
}

std::optional<ConditionBoard::Clock::time_point> ConditionBoard::nextExpiry(
    Clock::time_point now) const {
    std::optional<Clock::time_point> next;
    for (const Entry& e : m_entries)
        if (e.until && *e.until > now && (!next || *e.until < *next))
            next = e.until;
    return next;
}

}  // namespace vth
