#include "views/WindowThreadCalls.h"

namespace vth {

WindowThreadCalls::WindowThreadCalls(QObject* parent) : QObject(parent) {}

void WindowThreadCalls::post(std::function<void()> call) {
    {
        std::lock_guard l(m_mutex);
        m_calls.push_back(std::move(call));
    }
    QMetaObject::invokeMethod(this, "runPending", Qt::QueuedConnection);
}

void WindowThreadCalls::runPending() {
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard l(m_mutex);
            if (m_calls.empty())
                return;
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        call();
    }
}

}  // namespace vth
