#pragma once

#include <QEventLoop>
#include <optional>
#include <thread>
#include <utility>

namespace vth {

// Runs one database action on a thread of its own while the window thread goes on
// painting: a file locked by another program makes the action wait for up to the
// wrapper's cap, and the window must not freeze meanwhile. Input waits until the action
// is done, so nothing the operator does can start a second one in between.
template <typename Fn>
auto RunOffWindowThread(Fn fn) -> decltype(fn()) {
    using Result = decltype(fn());
    std::optional<Result> result;
    QEventLoop loop;
    std::thread worker([&] {
        result.emplace(fn());
        // Queued: delivered by loop.exec() below, also when the action was quicker. By
        // name, so the call is made inside Qt and carries nothing of ours across.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return std::move(*result);
}

}  // namespace vth
