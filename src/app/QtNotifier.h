#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "common/Notifier.h"

namespace vth {

// The windows' side of Notifier. Every call is carried out on the window thread: point
// changes become signals the tiles follow, messages and questions become message boxes
// (or go to a sink that records and answers them, for tests). A worker thread that shows
// a message or asks a question waits until the window thread has handled it — unless
// the program is closing down, which releases every such wait so the link's threads can
// be joined.
class QtNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    // `sink`, when given, takes the place of the message boxes and also hears every point
    // change and binding after the windows did.
    explicit QtNotifier(Notifier* sink = nullptr, QObject* parent = nullptr);
    ~QtNotifier() override;

    // Message boxes are modal over this window; an empty caption takes its title.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }
    // From now on nothing is shown, questions are answered No, and waiting threads return.
    void closeDown();
    bool closingDown() const;

    void pointChanged(int pointIndex) override;
    void tileBound(int tileIndex, int pointIndex) override;
    void showMessage(const std::string& text, const std::string& caption = {}) override;
    void postMessage(const std::string& text, const std::string& caption = {}) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;

signals:
    // Emitted on the window thread.
    void pointRepaintRequested(int pointIndex);
    void tileBindRequested(int tileIndex, int pointIndex);

private:
    bool onWindowThread() const;
    // Runs `fn` on the window thread and returns its result; false when closing down.
    bool runOnWindowThread(std::function<bool()> fn);
    bool present(const std::string& text, const std::string& caption, bool question);

    Notifier* m_sink;
    QPointer<QWidget> m_dialogParent;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_closing = false;
};

}  // namespace vth
