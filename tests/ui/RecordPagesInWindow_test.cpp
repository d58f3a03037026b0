// The two records pages in the main window's page container.
#include "UiFixture.h"
#include "app/CVorn_TH_Btn_Dlg.h"
#include "app/CVorn_TH_Main_Dlg.h"
#include "records/CVorn_TH_Main_AlarmRecord_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_Show_ChildDlg.h"
#include "records/RecordFormat.h"
#include "widgets/CEditListCtrl.h"

#include <QPushButton>

using namespace vth;

namespace {

class RecordPagesInWindow : public test::UiFixture {};

}  // namespace

TEST_F(RecordPagesInWindow, PagesOneThirtyFiveAndSixAreTheRecordPages) {
    makeDatabase();
    auto w = open();
    CVorn_TH_Main_Dlg* pages = w->pageContainer();
    ASSERT_TRUE(pages->pagesCreated());
    EXPECT_EQ(pages->page(135), pages->dataRecordPage());
    EXPECT_EQ(pages->page(136), pages->alarmRecordPage());
    ASSERT_NE(pages->dataRecordPage(), nullptr);
    ASSERT_NE(pages->alarmRecordPage(), nullptr);

    w->ShowPage(135);
    auto* data = pages->dataRecordPage();
    ASSERT_TRUE(data->isVisible());
    EXPECT_EQ(data->geometry(), pages->rect());
    // The list's look, and its column widths as parts of its width.
    CEditListCtrl* list = data->listFrame()->list();
    ASSERT_EQ(list->model()->columnCount(), kDataColumnCount);
    for (int c = 0; c < kDataColumnCount; ++c) {
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(),
                  QString::fromUtf8(kDataHeaders[static_cast<std::size_t>(c)]));
        EXPECT_EQ(list->columnWidth(c),
                  list->contentsRect().width() * kDataColumnPercent[static_cast<std::size_t>(c)] / 100)
            << c;
    }
    EXPECT_FALSE(list->editingEnabled());
    EXPECT_EQ(data->findChild<QPushButton*>("btnRestore")->isVisibleTo(data), false);
}

TEST_F(RecordPagesInWindow, AUserSwitchReachesTheRecordPages) {
    makeDatabase();
    auto w = open();
    w->ShowPage(135);
    auto* data = w->pageContainer()->dataRecordPage();
    w->app().UserLevel() = 2;
    emit w->buttonBar()->userSwitched(2);
    EXPECT_TRUE(data->listFrame()->list()->editingEnabled());
    EXPECT_TRUE(data->findChild<QPushButton*>("btnRestore")->isVisibleTo(data));
    EXPECT_TRUE(w->pageContainer()->alarmRecordPage()->findChild<QPushButton*>("btnRestore")->isVisibleTo(
        w->pageContainer()->alarmRecordPage()));
    w->app().UserLevel() = 0;
    emit w->buttonBar()->userSwitched(0);
    EXPECT_FALSE(data->listFrame()->list()->editingEnabled());
}
