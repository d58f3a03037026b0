// The restore range dialog: the range it hands back and the ranges it refuses.
#include "records/CVorn_TH_TimeSelectDlg.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDateTime>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <cstdlib>
#include <memory>
#include <string>

#include "UiTestSupport.h"
#include "link/Recorder.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

class RestoreRangeDialog : public ::testing::Test {
protected:
    void open() {
        dlg = std::make_unique<CVorn_TH_TimeSelectDlg>(app);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    template <typename W>
    W* find(const char* name) {
        W* w = dlg->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void pick(const QDateTime& start, const QDateTime& end) {
        find<QDateEdit>("date1148")->setDate(start.date());
        find<QTimeEdit>("time1052")->setTime(start.time());
        find<QDateEdit>("date1149")->setDate(end.date());
        find<QTimeEdit>("time1054")->setTime(end.time());
    }
    void clickOk() { QTest::mouseClick(find<QPushButton>("btnOK"), Qt::LeftButton); }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
    std::unique_ptr<CVorn_TH_TimeSelectDlg> dlg;
};

TEST_F(RestoreRangeDialog, OpensAtTheCurrentTime) {
    open();
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("时间段选择"));
    const QDateTime now = QDateTime::currentDateTime();
    for (auto [date, time] :
         {std::pair{"date1148", "time1052"}, std::pair{"date1149", "time1054"}}) {
        const QDateTime shown(find<QDateEdit>(date)->date(), find<QTimeEdit>(time)->time());
        EXPECT_LE(std::abs(shown.secsTo(now)), 60) << date;
    }
}

TEST_F(RestoreRangeDialog, HandsBackTheRange) {
    open();
    pick(QDateTime(QDate(2015, 12, 31), QTime(23, 59, 59)),
         QDateTime(QDate(2016, 1, 1), QTime(0, 0, 0)));
    clickOk();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->range().start, "2015-12-31 23:59:59");
    EXPECT_EQ(dlg->range().end, "2016-01-01 00:00:00");
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(RestoreRangeDialog, EndNotAfterStartKeepsTheDialogOpen) {
    const QDateTime start(QDate(2016, 5, 1), QTime(8, 0, 0));
    // Typed out of order: the dates agree with the range, the times do not.
    for (const QDateTime& end :
         {start, start.addSecs(-1), QDateTime(start.date(), QTime(7, 0, 0))}) {
        SCOPED_TRACE(end.toString().toStdString());
        open();
        pick(start, end);
        const std::size_t before = notifier.messages().size();
        clickOk();
        ASSERT_EQ(notifier.messages().size(), before + 1);
        EXPECT_EQ(notifier.messages().back().text,
                  "请选择正确的时间段!\r\n结束时间必须大于开始时间!");
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_NE(dlg->result(), QDialog::Accepted);
    }
}

}  // namespace
