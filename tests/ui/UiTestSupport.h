#pragma once
// Shared by the widget tests: event-pumping waits and a helper that handles the next
// modal dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "widgets/UiFonts.h"

namespace vth::test {

// Replaces an edit's text the way an operator does: select all, type over it. Chinese
// arrives as the input method's committed text.
inline void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(edit, text);
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    }
}

// The windows' font names map to the installed fonts, as at program start. The
// QApplication itself comes from the shared test environment (support/QtTestApp).
inline void useDesignFonts() {
    InstallFontSubstitutions();
}

// Processes window-thread events until pred holds; false on time-out.
template <typename Pred>
bool pumpUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeout.count())
            return pred();
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void pumpFor(std::chrono::milliseconds d) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < d.count()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Arms a poll that waits for the next modal widget, hands it to `inspect` and then
// closes it. Call before the action that opens it; check *seen afterwards.
inline std::shared_ptr<bool> handleNextModal(
    std::function<void(QWidget*)> inspect,
    std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto seen = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (started->elapsed() > timeout.count())
                poll->deleteLater();
            return;
        }
        poll->stop();
        poll->deleteLater();
        *seen = true;
        if (inspect)
            inspect(modal);
        if (modal->isVisible()) {
            if (auto* dlg = qobject_cast<QDialog*>(modal))
                dlg->reject();
            else
                modal->close();
        }
    });
    poll->start(10);
    return seen;
}

}  // namespace vth::test
