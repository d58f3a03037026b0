#pragma once
// A records page on its own, over the installed database of a temporary working
// directory, driven through its controls like an operator.

#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "db/DbHandleKeeper.h"
#include "db/MainConnection.h"
#include "link/Recorder.h"
#include "records/RecordListModel.h"
#include "support/ForeignWriteLock.h"
#include "support/RecordRowsFixture.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "widgets/CEditListCtrl.h"

namespace vth::test {

template <typename Page>
class RecordPageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        useDesignFonts();
        makeInstalledDatabase();
        ASSERT_TRUE(app.LoadPoints());
    }

    void TearDown() override {
        page.reset();
        MainConnection().Close();
        CloseIdleDbHandles();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    void open() {
        page = std::make_unique<Page>(app);
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    template <typename W = QWidget>
    W* find(const char* name) {
        W* w = page->template findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    auto* frame() { return page->listFrame(); }
    auto* panel() { return page->queryPanel(); }
    CEditListCtrl* list() { return frame()->list(); }
    RecordListModel* model() { return frame()->model(); }

    // The query panel's controls.
    void setMode(const char* radio) { find<QRadioButton>(radio)->click(); }
    void setAllTime(bool on) { find<QCheckBox>("checkAllTime")->setChecked(on); }
    void setTimes(const char* start, const char* end) {
        const QDateTime s = QDateTime::fromString(QString::fromUtf8(start), "yyyy-MM-dd HH:mm:ss");
        const QDateTime e = QDateTime::fromString(QString::fromUtf8(end), "yyyy-MM-dd HH:mm:ss");
        find<QDateEdit>("dateStart")->setDate(s.date());
        find<QTimeEdit>("timeStart")->setTime(s.time());
        find<QDateEdit>("dateEnd")->setDate(e.date());
        find<QTimeEdit>("timeEnd")->setTime(e.time());
    }
    void setSingle(int entry) { find<QComboBox>("comboPoint")->setCurrentIndex(entry); }
    void setCheckedRows(const std::set<int>& rows) {
        auto* l = find<QTreeWidget>("listPoints");
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            l->topLevelItem(i)->setCheckState(0, rows.count(i) ? Qt::Checked : Qt::Unchecked);
    }
    QPushButton* queryButton() { return find<QPushButton>("btnQuery"); }

    // Clicks "查询" and waits until the list is complete.
    void query() {
        QTest::mouseClick(queryButton(), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return frame()->queryIdle(); }, std::chrono::seconds(20)));
    }

    int rows() { return model()->rowCount(); }
    std::string cell(int row, int column) { return model()->text(row, column).toStdString(); }
    std::vector<std::string> columnTexts(int column) {
        std::vector<std::string> out;
        for (int r = 0; r < rows(); ++r) out.push_back(cell(r, column));
        return out;
    }
    // The colour a cell's text is drawn in.
    QColor textColour(int row, int column) {
        const QVariant v = model()->data(model()->index(row, column), Qt::ForegroundRole);
        return v.isValid() ? v.value<QColor>() : list()->defaultTextColor();
    }

    // A right click on a row (-1: below the rows). With `action`, that menu entry is
    // chosen when the menu shows; returns whether a menu showed.
    bool rightClick(int row, const char* action = nullptr) {
        auto seen = std::make_shared<bool>(false);
        auto* poll = new QTimer;
        const std::string chosen = action ? action : "";
        QObject::connect(poll, &QTimer::timeout, [poll, seen, chosen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll->stop();
            poll->deleteLater();
            *seen = true;
            QAction* a = chosen.empty() ? nullptr
                                        : menu->findChild<QAction*>(QString::fromStdString(chosen));
            if (!a) {
                menu->close();
                return;
            }
            menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        poll->start(5);
        QPoint at(5, 5);
        if (row >= 0)
            at = list()->visualRect(model()->index(row, 0)).center();
        else
            at = QPoint(5, list()->viewport()->height() - 3);
        emit list()->customContextMenuRequested(at);
        if (!*seen) {
            poll->stop();
            poll->deleteLater();
        }
        return *seen;
    }

    // Double-clicks a cell, types the text and presses Enter; waits for the check.
    void editCell(int row, int column, const QString& text) {
        const QPoint at = list()->visualRect(model()->index(row, column)).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(pumpUntil(
            [&] {
                for (QLineEdit* e : list()->template findChildren<QLineEdit*>("cellEditor"))
                    if (e->isVisible())
                        editor = e;
                return editor != nullptr;
            },
            std::chrono::seconds(2)));
        int checked = 0;
        auto c = QObject::connect(list(), &CEditListCtrl::editChecked, [&] { ++checked; });
        typeInto(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        const bool done = pumpUntil([&] { return checked > 0; }, std::chrono::seconds(10));
        QObject::disconnect(c);
        ASSERT_TRUE(done);
    }

    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : ops.messages()) out.push_back(m.text);
        return out;
    }

    TempDir dir{true};
    RecordingNotifier ops;
    Recorder app{ops};
    std::unique_ptr<Page> page;
};

}  // namespace vth::test
