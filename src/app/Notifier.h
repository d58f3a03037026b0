#pragma once

#include <string>

namespace vth {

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
    // caption means the window's default caption.
    virtual void showMessage(const std::string& text, const std::string& caption = {}) = 0;
    // Same message without waiting for it to be closed: for threads that must go on.
    virtual void postMessage(const std::string& text, const std::string& caption = {}) {
        showMessage(text, caption);
    }
    // Yes/No question; true for Yes.
    virtual bool askYesNo(const std::string& text, const std::string& caption) = 0;
};

// Used where nobody listens (tools, benchmarks).
class NullNotifier : public Notifier {
public:
    void pointChanged(int) override {}
    void tileBound(int, int) override {}
    void showMessage(const std::string&, const std::string&) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
};

}  // namespace vth
