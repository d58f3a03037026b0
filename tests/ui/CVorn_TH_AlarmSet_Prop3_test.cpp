// The "发送" button of the text-message page against the simulated modem: the test text
// goes to the test number through the running sender, the modem's answer shows beside it.
#include "settings/CVorn_TH_AlarmSet_Prop3.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ModemSimServer.h"
#include "alarm/SmsConfig.h"
#include "alarm/SmsTestResult.h"
#include "link/Recorder.h"
#include "settings/AlarmSheetSaver.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

class SmsTestButton : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(modem.start()) << modem.lastError();
        app.settings().SmsPort = modem.linkPath();
        // Text messages stay off: the test button works without them.
        app.sms().start(SmsConfigOf(app.settings()));
        page.show();
        number = page.findChild<QLineEdit*>("edit1012");
        text = page.findChild<QLineEdit*>("edit1013");
        send = page.findChild<QPushButton*>("btn1023");
        answer = page.findChild<QLabel*>("labelSmsAnswer");
        ASSERT_TRUE(number && text && send && answer);
    }
    void TearDown() override { app.sms().stop(); }

    void type(QLineEdit* edit, const QString& s) {
        edit->clear();
        edit->insert(s);
    }

    test::TempDir dir{true};
    ModemSimServer modem{{"", (dir / "modem").string(), std::nullopt, false}};
    test::RecordingNotifier notifier;
    Recorder app{notifier};
    AlarmSheetSaver saver{app.settings(), notifier, 1};
    CVorn_TH_AlarmSet_Prop3 page{app, saver};
    QLineEdit* number = nullptr;
    QLineEdit* text = nullptr;
    QPushButton* send = nullptr;
    QLabel* answer = nullptr;
};

}  // namespace

TEST_F(SmsTestButton, SendsTheChineseTestTextAndShowsTheModemsAnswer) {
    type(number, "13800138000");
    type(text, QStringLiteral("测试短信：温湿度报警"));
    QTest::mouseClick(send, Qt::LeftButton);
    // Until the answer is back the button cannot be pressed again.
    EXPECT_FALSE(send->isEnabled());
    const QString sent = QString::fromStdString(modem.linkPath() + "：发送成功（+CMGS: 0 OK）");
    QTRY_COMPARE_WITH_TIMEOUT(answer->text(), sent, 10000);
    EXPECT_TRUE(send->isEnabled());
    const auto got = modem.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].number, "13800138000");
    EXPECT_EQ(got[0].text, "测试短信：温湿度报警");

    modem.setRefusal(500);
    QTest::mouseClick(send, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        answer->text(),
        QString::fromStdString(modem.linkPath() + "：短信猫拒绝发送（+CMS ERROR: 500）"), 10000);
    EXPECT_EQ(modem.messages().size(), 1u);
    EXPECT_TRUE(notifier.conditionEvents(Condition::SmsModemDown).empty());
}

TEST_F(SmsTestButton, AModemThatIsNotThereIsNamedInTheAnswer) {
    ASSERT_TRUE(modem.vanish());
    type(number, "13800138000");
    type(text, "test");
    QTest::mouseClick(send, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(answer->text().startsWith(QString::fromStdString(
                                 modem.linkPath() + "：无法打开短信端口（" + modem.linkPath())),
                             10000);
}

TEST_F(SmsTestButton, NumberAndTextAreAskedForFirst) {
    struct Case {
        const char* number;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "测试", kNoTestNumberText},
        {"13800138000", "", kNoTestTextText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        type(number, QString::fromUtf8(c.number));
        type(text, QString::fromUtf8(c.text));
        const std::size_t before = notifier.messages().size();
        QTest::mouseClick(send, Qt::LeftButton);
        ASSERT_EQ(notifier.messages().size(), before + 1);
        EXPECT_EQ(notifier.messages().back().text, c.message);
        EXPECT_TRUE(send->isEnabled());
        EXPECT_TRUE(answer->text().isEmpty());
    }
    EXPECT_TRUE(modem.commands().empty());
}
