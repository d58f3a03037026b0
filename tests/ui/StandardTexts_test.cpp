// Qt's own texts in the windows are Chinese, as on the operator's Chinese desktop: the
// standard buttons of every message box and question, and the file dialogs.
#include "app/StandardTexts.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

#include "UiTestSupport.h"
#include "app/QtNotifier.h"

using namespace vth;

namespace {

// What the button says, without the keyboard accelerator Qt adds: "是(&Y)" reads "是".
std::string shown(const QAbstractButton* b) {
    QString t = b->text();
    t.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    t.remove(QLatin1Char('&'));
    return t.toStdString();
}

TEST(StandardTexts, MessageBoxesAndQuestionsHaveChineseButtons) {
    QtNotifier n;
    std::string ok;
    auto seen = test::handleNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        ok = shown(box->button(QMessageBox::Ok));
        EXPECT_EQ(box->button(QMessageBox::Ok)->text().toStdString(), "确定");
    });
    n.showMessage("数据导出成功！", "提示");
    ASSERT_TRUE(*seen);
    EXPECT_EQ(ok, "确定");

    std::string yes, no;
    auto asked = test::handleNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        yes = shown(box->button(QMessageBox::Yes));
        no = shown(box->button(QMessageBox::No));
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(n.askYesNo("确定要退出吗？", "提示"));
    ASSERT_TRUE(*asked);
    EXPECT_EQ(yes, "是");
    EXPECT_EQ(no, "否");
}

TEST(StandardTexts, CancelAndFileDialogsAreChinese) {
    QMessageBox box(QMessageBox::NoIcon, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(shown(box.button(QMessageBox::Cancel)), "取消");

    QFileDialog dialog(nullptr, QStringLiteral("导出"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    std::vector<std::string> texts;
    for (QAbstractButton* b : buttons->buttons()) texts.push_back(shown(b));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "保存"), texts.end()) << texts.size();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "取消"), texts.end());
    // A label of the dialog's own, too.
    EXPECT_EQ(dialog.labelText(QFileDialog::FileName).remove(QLatin1Char('&')).toStdString(),
              "文件名称(N)：");
}

}  // namespace
