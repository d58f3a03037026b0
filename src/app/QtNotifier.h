#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "app/ConditionBoard.h"
#include "common/Notifier.h"

class QMessageBox;
class QTimer;

namespace vth {

// The windows' side of Notifier. Every call is carried out on the window thread: point
// changes become signals the tiles follow, messages and questions become message boxes
// (or go to a sink that records and answers them, for tests). A worker thread that shows
// a message or asks a question waits until the window thread has handled it — unless
// the program is closing down, which releases every such wait so the link's threads can
// be joined. Posted messages never make anyone wait: they are shown one box at a time,
// in the order they were posted. Lasting conditions go to the status bar text and, as
// their kind asks, to a box that stays while the condition lasts or to a posted message.
class QtNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultNoteDuration{15000};

    // `sink`, when given, takes the place of the message boxes (the lasting box too) and
    // also hears every point change, binding, raise and clear after the windows did.
    explicit QtNotifier(Notifier* sink = nullptr, QObject* parent = nullptr);
    ~QtNotifier() override;

    // Message boxes are modal over this window; an empty caption takes its title.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }
    // How long a recovery note stays in the status bar text.
    void setNoteDuration(std::chrono::milliseconds d) { m_noteDuration = d; }
    // From now on nothing is shown, questions are answered No, waiting threads return and
    // posted messages not yet shown are dropped.
    void closeDown();
    bool closingDown() const;
    // The status bar's text about lasting conditions (window thread).
    QString conditionText() const { return m_conditionText; }

    void pointChanged(int pointIndex) override;
    void tileBound(int tileIndex, int pointIndex) override;
    void showMessage(const std::string& text, const std::string& caption = {}) override;
    void postMessage(const std::string& text, const std::string& caption = {}) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    void raiseCondition(Condition c, const std::string& text) override;
    void clearCondition(Condition c, const std::string& text) override;

signals:
    // Emitted on the window thread.
    void pointRepaintRequested(int pointIndex);
    void tileBindRequested(int tileIndex, int pointIndex);
    void conditionTextChanged(const QString& text);

private:
    struct Posted {
        std::string text;
        std::string caption;
    };

    bool onWindowThread() const;
    // Runs `fn` on the window thread, now when called there, else in call order.
    void onWindowThreadSoon(std::function<void()> fn);
    // Runs `fn` on the window thread after the calls queued before it.
    void queueCall(std::function<void()> fn);
    // Called by name: the queued call carries no data, so every value a thread hands
    // over passes m_mutex, where ThreadSanitizer sees it (Qt's own locks it cannot see).
    Q_INVOKABLE void runNextCall();
    // Runs `fn` on the window thread and returns its result; false when closing down.
    bool runOnWindowThread(std::function<bool()> fn);
    bool present(const std::string& text, const std::string& caption, bool question);
    QMessageBox* makeBox(const std::string& text, const std::string& caption, bool question);

    std::optional<Posted> takePosted();
    void showPosted();
    void onRaise(Condition c, const std::string& text);
    void onClear(Condition c, const std::string& text);
    void refreshConditionText();

    Notifier* m_sink;
    QPointer<QWidget> m_dialogParent;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_closing = false;                     // m_mutex
    std::deque<std::function<void()>> m_calls;  // m_mutex
    std::deque<Posted> m_posted;                // m_mutex

    // Window thread only.
    QPointer<QMessageBox> m_postedBox;     // the posted message on screen
    QPointer<QMessageBox> m_conditionBox;  // the lasting box of a lost port
    int m_presenting = 0;                  // message boxes and questions open right now
    bool m_handingToSink = false;
    ConditionBoard m_board;
    QString m_conditionText;
    QTimer* m_noteTimer;
    std::chrono::milliseconds m_noteDuration = kDefaultNoteDuration;
};

}  // namespace vth
