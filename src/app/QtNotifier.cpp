#include "app/QtNotifier.h"

#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <memory>

namespace vth {

QtNotifier::QtNotifier(Notifier* sink, QObject* parent)
    : QObject(parent), m_sink(sink), m_noteTimer(new QTimer(this)) {
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setTimerType(Qt::PreciseTimer);
    connect(m_noteTimer, &QTimer::timeout, this, &QtNotifier::refreshConditionText);
}

QtNotifier::~QtNotifier() {
    closeDown();
}

void QtNotifier::closeDown() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_posted.clear();
    }
    m_cv.notify_all();
    if (onWindowThread()) {
        delete m_postedBox.data();
        delete m_conditionBox.data();
    }
}

bool QtNotifier::closingDown() const {
    std::lock_guard lock(m_mutex);
    return m_closing;
}

bool QtNotifier::onWindowThread() const {
    return QThread::currentThread() == thread();
}

void QtNotifier::onWindowThreadSoon(std::function<void()> fn) {
    if (onWindowThread())
        fn();
    else
        queueCall(std::move(fn));
}

void QtNotifier::queueCall(std::function<void()> fn) {
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(fn));
    }
    // One queued call per function: each runs the oldest, so a box that opens an event
    // loop of its own does not hold back the calls behind it.
    QMetaObject::invokeMethod(this, "runNextCall", Qt::QueuedConnection);
}

void QtNotifier::runNextCall() {
    std::function<void()> fn;
    {
        std::lock_guard lock(m_mutex);
        if (m_calls.empty())
            return;
        fn = std::move(m_calls.front());
        m_calls.pop_front();
    }
    fn();
}

void QtNotifier::pointChanged(int pointIndex) {
    onWindowThreadSoon([this, pointIndex] {
        emit pointRepaintRequested(pointIndex);
        if (m_sink)
            m_sink->pointChanged(pointIndex);
    });
}

void QtNotifier::tileBound(int tileIndex, int pointIndex) {
    onWindowThreadSoon([this, tileIndex, pointIndex] {
        emit tileBindRequested(tileIndex, pointIndex);
        if (m_sink)
            m_sink->tileBound(tileIndex, pointIndex);
    });
}

void QtNotifier::showMessage(const std::string& text, const std::string& caption) {
    runOnWindowThread([=, this] { return present(text, caption, false); });
}

void QtNotifier::postMessage(const std::string& text, const std::string& caption) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closing)
            return;
        m_posted.push_back({text, caption});
    }
    // Later even on the window thread: the caller goes on at once.
    queueCall([this] { showPosted(); });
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
    onWindowThreadSoon([this, call, fn = std::move(fn)] {
        const bool result = !closingDown() && fn();
        {
            std::lock_guard lock(m_mutex);
            call->done = true;
            call->result = result;
        }
        m_cv.notify_all();
    });
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return call->done || m_closing; });
    return call->done && call->result;
}

QMessageBox* QtNotifier::makeBox(const std::string& text, const std::string& caption,
                                 bool question) {
    QWidget* parent = m_dialogParent.data();
    QString title = QString::fromStdString(caption);
    if (title.isEmpty() && parent)
        title = parent->windowTitle();
    // The texts keep their CR LF line ends; a label breaks on LF alone.
    QString body = QString::fromStdString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, body,
                                question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                                parent);
    box->setObjectName(question ? QStringLiteral("questionBox") : QStringLiteral("messageBox"));
    return box;
}

bool QtNotifier::present(const std::string& text, const std::string& caption, bool question) {
    if (m_sink)
        return question ? m_sink->askYesNo(text, caption)
                        : (m_sink->showMessage(text, caption), true);
    // Guarded: the parent window may go while the box's own event loop runs.
    QPointer<QMessageBox> box = makeBox(text, caption, question);
    ++m_presenting;
    const bool yes = box->exec() == QMessageBox::Yes;
    --m_presenting;
    delete box.data();
    // Posted messages waited for this box to close.
    if (m_presenting == 0)
        queueCall([this] { showPosted(); });
    return yes;
}

std::optional<QtNotifier::Posted> QtNotifier::takePosted() {
    std::lock_guard lock(m_mutex);
    if (m_closing || m_posted.empty())
        return std::nullopt;
    Posted next = std::move(m_posted.front());
    m_posted.pop_front();
    return next;
}

void QtNotifier::showPosted() {
    // One box at a time: the next one follows when this one (or a box someone waits
    // for) is closed.
    if (m_postedBox || m_presenting > 0 || m_handingToSink)
        return;
    while (auto next = takePosted()) {
        if (m_sink) {
            m_handingToSink = true;
            m_sink->showMessage(next->text, next->caption);
            m_handingToSink = false;
            continue;
        }
        // Modal like every message box, but nobody waits in an event loop of its own.
        QMessageBox* box = makeBox(next->text, next->caption, false);
        box->setWindowModality(Qt::ApplicationModal);
        connect(box, &QDialog::finished, this, [this, box] {
            box->deleteLater();
            if (m_postedBox == box)
                m_postedBox = nullptr;
            showPosted();
        });
        m_postedBox = box;
        box->show();
        return;
    }
}

void QtNotifier::raiseCondition(Condition c, const std::string& text) {
    onWindowThreadSoon([this, c, text] { onRaise(c, text); });
}

void QtNotifier::clearCondition(Condition c, const std::string& text) {
    onWindowThreadSoon([this, c, text] { onClear(c, text); });
}

void QtNotifier::onRaise(Condition c, const std::string& text) {
    if (m_board.raise(c, text)) {
        const ConditionPresentation how = presentationOf(c);
        if (how.lastingBox && !m_sink && !m_conditionBox && !closingDown()) {
            QMessageBox* box = makeBox(text, {}, false);
            box->setObjectName(QStringLiteral("conditionBox"));
            box->setWindowModality(Qt::NonModal);
            connect(box, &QDialog::finished, box, &QObject::deleteLater);
            m_conditionBox = box;
            box->show();
        }
        if (how.postOnRaise)
            postMessage(text);
        refreshConditionText();
    }
    if (m_sink)
        m_sink->raiseCondition(c, text);
}

void QtNotifier::onClear(Condition c, const std::string& text) {
    const ConditionPresentation how = presentationOf(c);
    const auto noteUntil = ConditionBoard::Clock::now() + m_noteDuration;
    if (m_board.clear(c, how.noteOnClear ? text : std::string(), noteUntil)) {
        if (QMessageBox* box = how.lastingBox ? m_conditionBox.data() : nullptr) {
            m_conditionBox = nullptr;  // a new raise opens a new box at once
            box->reject();
        }
        if (how.postOnClear && !text.empty())
            postMessage(text);
        refreshConditionText();
    }
    if (m_sink)
        m_sink->clearCondition(c, text);
}

void QtNotifier::refreshConditionText() {
    const auto now = ConditionBoard::Clock::now();
    const QString text = QString::fromStdString(m_board.statusText(now));
    if (text != m_conditionText) {
        m_conditionText = text;
        emit conditionTextChanged(text);
    }
    m_noteTimer->stop();
    if (const auto next = m_board.nextExpiry(now)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
        m_noteTimer->start(left);
    }
}

}  // namespace vth
