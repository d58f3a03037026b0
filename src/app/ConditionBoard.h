#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/Notifier.h"

namespace vth {

// How the windows present one kind of lasting condition.
struct ConditionPresentation {
    bool lastingBox;   // a box that stays open while the condition lasts
    bool postOnRaise;  // the text is posted once as a message box
    bool postOnClear;  // the recovery text is posted as a message box
    bool noteOnClear;  // the recovery text stays in the status bar for a while
};

ConditionPresentation presentationOf(Condition c);

// The lasting conditions the operator is told about: which are active, with their texts,
// and the notes left for a while when one ends. It decides whether a raise or a clear is
// news and what the status bar says.
class ConditionBoard {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* kSeparator = "；";

    // True when `c` was not active, so the caller announces it. A raise withdraws the
    // note of an earlier recovery of the same condition.
    bool raise(Condition c, const std::string& text);
    // True when `c` was active. `note`, unless empty, takes its place until `noteUntil`.
    bool clear(Condition c, const std::string& note = {}, Clock::time_point noteUntil = {});
    bool active(Condition c) const;

    // Active texts and notes still due at `now`, newest first.
    std::string statusText(Clock::time_point now) const;
    // When statusText next changes by itself: the first note to expire after `now`.
    std::optional<Clock::time_point> nextExpiry(Clock::time_point now) const;

private:
    struct Entry {
        Condition condition;
        std::string text;
        std::optional<Clock::time_point> until;  // set for a note
    };
    void dropNotes(Condition c);

    std::vector<Entry> m_entries;  // newest first
};

}  // namespace vth
