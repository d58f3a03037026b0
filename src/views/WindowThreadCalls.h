#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace vth {

// Calls a worker thread hands to the window thread, run there in the order posted. The
// queued request carries no data: every call, with what it captured, passes our own
// lock, where ThreadSanitizer sees it, not Qt's event queue, where it does not. Calls
// still queued when the object goes are dropped.
class WindowThreadCalls : public QObject {
    Q_OBJECT
public:
    explicit WindowThreadCalls(QObject* parent);

    // From any thread.
    void post(std::function<void()> call);

private:
    Q_INVOKABLE void runPending();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;  // m_mutex
};

}  // namespace vth
