#include "app/QtNotifier.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <memory>

namespace vth {

QtNotifier::QtNotifier(Notifier* sink, QObject* parent) : QObject(parent), m_sink(sink) {}

QtNotifier::~QtNotifier() {
    closeDown();
}

void QtNotifier::closeDown() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_cv.notify_all();
}

bool QtNotifier::closingDown() const {
    std::lock_guard lock(m_mutex);
    return m_closing;
}

bool QtNotifier::onWindowThread() const {
    return QThread::currentThread() == thread();
}

void QtNotifier::pointChanged(int pointIndex) {
    auto deliver = [this, pointIndex] {
        emit pointRepaintRequested(pointIndex);
        if (m_sink)
            m_sink->pointChanged(pointIndex);
    };
    if (onWindowThread())
        deliver();
    else
        QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
}

void QtNotifier::tileBound(int tileIndex, int pointIndex) {
    auto deliver = [this, tileIndex, pointIndex] {
        emit tileBindRequested(tileIndex, pointIndex);
        if (m_sink)
            m_sink->tileBound(tileIndex, pointIndex);
    };
    if (onWindowThread())
        deliver();
    else
        QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
}

void QtNotifier::showMessage(const std::string& text, const std::string& caption) {
    runOnWindowThread([=, this] { return present(text, caption, false); });
}

void QtNotifier::postMessage(const std::string& text, const std::string& caption) {
    // Queued even on the window thread: the caller goes on at once.
    QMetaObject::invokeMethod(
        this,
        [=, this] {
            if (!closingDown())
                present(text, caption, false);
        },
        Qt::QueuedConnection);
}

bool QtNotifier::askYesNo(const std::string& text, const std::string& caption) {
    return runOnWindowThread([=, this] { return present(text, caption, true); });
}

bool QtNotifier::runOnWindowThread(std::function<bool()> fn) {
    if (onWindowThread())
        return !closingDown() && fn();
    // A plain blocking queued call could never return once the window thread is itself
    // joining the link; this wait is released by closeDown().
    struct Call {
        bool done = false;
        bool result = false;
    };
    auto call = std::make_shared<Call>();
    QMetaObject::invokeMethod(
        this,
        [this, call, fn = std::move(fn)] {
            const bool result = !closingDown() && fn();
            {
                std::lock_guard lock(m_mutex);
                call->done = true;
                call->result = result;
            }
            m_cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return call->done || m_closing; });
    return call->done && call->result;
}

bool QtNotifier::present(const std::string& text, const std::string& caption, bool question) {
    if (m_sink)
        return question ? m_sink->askYesNo(text, caption)
                        : (m_sink->showMessage(text, caption), true);
    QWidget* parent = m_dialogParent.data();
    QString title = QString::fromStdString(caption);
    if (title.isEmpty() && parent)
        title = parent->windowTitle();
    // The texts keep their CR LF line ends; a label breaks on LF alone.
    QString body = QString::fromStdString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, title, body,
                    question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
    box.setObjectName(question ? QStringLiteral("questionBox") : QStringLiteral("messageBox"));
    return box.exec() == QMessageBox::Yes;
}

}  // namespace vth
