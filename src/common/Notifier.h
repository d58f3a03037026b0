#pragma once

#include <string>

namespace vth {

// A failure that lasts until it is cleared. It is shown once when raised (not once per
// record or per retry) and withdrawn when the cause is gone.
enum class Condition {
    PortLost,          // the serial port went away; the link keeps reopening it
    StorageFailing,    // collected records cannot be stored; collection retries
    BackupUnwritable,  // the backup database takes no rows; the main one still does
    SmsModemDown,      // the text-message modem is absent or refuses; messages wait
};

// The one way core code reaches the operator. The window side posts each call to the
// window thread; headless mode prints; tests record and answer.
class Notifier {
public:
    virtual ~Notifier() = default;

    // A point record's live fields or state changed: its tile repaints.
    virtual void pointChanged(int pointIndex) = 0;
    // The link identified a node: tile 0 now shows this record.
    virtual void tileBound(int tileIndex, int pointIndex) = 0;
    // Message box with an OK button; returns when the operator closed it. An empty
    // caption means the window's default caption. Only for the window thread and for
    // threads that serve a person; the link's threads post instead.
    virtual void showMessage(const std::string& text, const std::string& caption = {}) = 0;
    // Same message without waiting for it to be closed: for threads that must go on.
    // Posted messages are shown one at a time, in the order they were posted.
    virtual void postMessage(const std::string& text, const std::string& caption = {}) {
        showMessage(text, caption);
    }
    // Yes/No question; true for Yes. Never asked from the link's threads.
    virtual bool askYesNo(const std::string& text, const std::string& caption) = 0;

    // A lasting failure began (`text` says what is wrong) or ended (`text`, when not
    // empty, says that it recovered). Raising one already raised changes nothing.
    virtual void raiseCondition(Condition, const std::string& text) { postMessage(text); }
    virtual void clearCondition(Condition, const std::string& text) {
        if (!text.empty())
            postMessage(text);
    }
};

// Used where nobody listens (tools, benchmarks).
class NullNotifier : public Notifier {
public:
    void pointChanged(int) override {}
    void tileBound(int, int) override {}
    void showMessage(const std::string&, const std::string&) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    void raiseCondition(Condition, const std::string&) override {}
    void clearCondition(Condition, const std::string&) override {}
};

}  // namespace vth
