#pragma once

#include <QObject>
#include <functional>

namespace vth {

// A call another thread asks the window thread to make. The request carries no data: it
// is made by name, so whatever the call reads crosses the threads under a lock of ours,
// where ThreadSanitizer sees it, and not through Qt's event queue, where it does not.
class QueuedCall : public QObject {
    Q_OBJECT
public:
    QueuedCall(std::function<void()> call, QObject* parent);
    // From any thread; `call` runs later on the thread of the object.
    void post();

private:
    Q_INVOKABLE void run();

    std::function<void()> m_call;
};

}  // namespace vth
