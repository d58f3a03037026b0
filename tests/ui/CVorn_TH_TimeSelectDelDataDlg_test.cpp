// The range deletion dialog: what it hands back, and the ranges it refuses.
#include "records/CVorn_TH_TimeSelectDelDataDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QPushButton>
#include <QRadioButton>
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

class DeleteRangeDialog : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 60; ++i)
            app.points()[static_cast<std::size_t>(i)].Name = "库房" + std::to_string(i + 1);
        app.points()[2].Name = "冷库 \"三号\" '北'";
    }

    void open() {
        dlg = std::make_unique<CVorn_TH_TimeSelectDelDataDlg>(app);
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
        find<QDateEdit>("date1174")->setDate(start.date());
        find<QTimeEdit>("time1176")->setTime(start.time());
        find<QDateEdit>("date1175")->setDate(end.date());
        find<QTimeEdit>("time1177")->setTime(end.time());
    }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
    std::unique_ptr<CVorn_TH_TimeSelectDelDataDlg> dlg;
};

TEST_F(DeleteRangeDialog, OpensOnAllPointsWithTheFiftyNames) {
    open();
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("时间段删除"));
    EXPECT_EQ(find<QRadioButton>("radio1067")->text(), QString::fromUtf8("全部监测点"));
    EXPECT_EQ(find<QRadioButton>("radio1068")->text(), QString::fromUtf8("一个监测点"));
    EXPECT_TRUE(find<QRadioButton>("radio1067")->isChecked());
    auto* points = find<QComboBox>("combo1157");
    ASSERT_EQ(points->count(), 50);
    EXPECT_EQ(points->currentIndex(), 0);
    EXPECT_EQ(points->itemText(0), QString::fromUtf8("库房1"));
    EXPECT_EQ(points->itemText(49), QString::fromUtf8("库房50"));
    const QDateTime now = QDateTime::currentDateTime();
    for (auto [date, time] :
         {std::pair{"date1174", "time1176"}, std::pair{"date1175", "time1177"}}) {
        const QDateTime shown(find<QDateEdit>(date)->date(), find<QTimeEdit>(time)->time());
        EXPECT_LE(std::abs(shown.secsTo(now)), 60) << date;
    }
}

// The selector stays usable in both radio states; for all points it is ignored.
TEST_F(DeleteRangeDialog, HandsBackThePointsAndTheRange) {
    struct Case {
        const char* radio;
        int entry;
        bool allPoints;
        int pointId;
    };
    const Case cases[] = {{"radio1068", 2, false, 3},
                          {"radio1067", 2, true, 3},
                          {"radio1068", 49, false, 50},
                          {"radio1068", 0, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radio) + " " + std::to_string(c.entry));
        open();
        click(find<QRadioButton>(c.radio));
        auto* points = find<QComboBox>("combo1157");
        EXPECT_TRUE(points->isEnabled());
        points->setCurrentIndex(c.entry);
        pick(QDateTime(QDate(2016, 5, 1), QTime(8, 0, 0)),
             QDateTime(QDate(2016, 5, 1), QTime(8, 0, 1)));
        click(find<QPushButton>("btnOK"));
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_FALSE(dlg->isVisible());
        const DeleteRange& r = dlg->deleteRange();
        EXPECT_EQ(r.allPoints, c.allPoints);
        EXPECT_EQ(r.pointId, c.pointId);
        EXPECT_EQ(r.pointName, app.points()[static_cast<std::size_t>(c.pointId - 1)].Name);
        EXPECT_EQ(dlg->range().start, "2016-05-01 08:00:00");
        EXPECT_EQ(dlg->range().end, "2016-05-01 08:00:01");
    }
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(DeleteRangeDialog, EndNotAfterStartKeepsTheDialogOpen) {
    const QDateTime start(QDate(2016, 5, 1), QTime(8, 0, 0));
    for (const QDateTime& end : {start, start.addSecs(-1), start.addDays(-400)}) {
        SCOPED_TRACE(end.toString().toStdString());
        open();
        pick(start, end);
        const std::size_t before = notifier.messages().size();
        click(find<QPushButton>("btnOK"));
        ASSERT_EQ(notifier.messages().size(), before + 1);
        EXPECT_EQ(notifier.messages().back().text,
                  "请选择正确的时间段!\r\n结束时间必须大于开始时间!");
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_NE(dlg->result(), QDialog::Accepted);
    }
}

TEST_F(DeleteRangeDialog, CancelEndsWithoutARange) {
    open();
    click(find<QPushButton>("btnCancel"));
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(notifier.messages().empty());
}

}  // namespace
