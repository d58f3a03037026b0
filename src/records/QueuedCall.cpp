#include "records/QueuedCall.h"

namespace vth {

QueuedCall::QueuedCall(std::function<void()> call, QObject* parent)
    : QObject(parent), m_call(std::move(call)) {}

void QueuedCall::post() {
    QMetaObject::invokeMethod(this, "run", Qt::QueuedConnection);
}

void QueuedCall::run() {
    m_call();
}

}  // namespace vth
