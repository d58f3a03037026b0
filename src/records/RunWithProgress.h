#pragma once

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

#include "records/JobProgress.h"

class QWidget;

namespace vth {

// Runs `job(progress)` on a thread of its own. Below `quietSteps` expected steps no
// window shows (short jobs do not flash a dialog); above, a modal progress bar with a
// cancel button follows `progress` until the job returns. The window thread keeps
// painting; the job must stop soon after progress.cancelled().
template <typename Fn>
auto RunWithProgress(QWidget* parent, const QString& label, int64_t expectedSteps, Fn job,
                     int64_t quietSteps = 3000) -> decltype(job(std::declval<JobProgress&>())) {
    using Result = decltype(job(std::declval<JobProgress&>()));
    JobProgress progress;
    progress.setTotal(expectedSteps);
    std::optional<Result> result;
    QEventLoop loop;
    std::optional<QProgressDialog> dialog;
    QTimer poll;
    if (expectedSteps > quietSteps) {
        dialog.emplace(label, QStringLiteral("取消"), 0, 1000, parent);
        dialog->setObjectName(QStringLiteral("jobProgress"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        QObject::connect(&*dialog, &QProgressDialog::canceled, [&] { progress.cancel(); });
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const int64_t total = progress.total();
            if (total > 0)
                dialog->setValue(static_cast<int>(std::min<int64_t>(1000, progress.done() * 1000 / total)));
        });
        poll.start(100);
        dialog->show();
    }
    std::thread worker([&] {
        result.emplace(job(progress));
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // Without a dialog nothing else may start meanwhile; with one, it is modal.
    loop.exec(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    worker.join();
    poll.stop();
    return std::move(*result);
}

}  // namespace vth
