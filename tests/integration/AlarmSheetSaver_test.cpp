// The saves of the alarm settings sheet on a real sys.ini and database: the bytes of the
// file after each save, the audit row of each change, and which page OK and Apply save.
#include "settings/AlarmSheetSaver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audit/AuditLog.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSession.h"
#include "support/GbkBytes.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;

namespace {

class AlarmSheetSaverTest : public ::testing::Test {
protected:
    void SetUp() override { test::makeInstalledDatabase(); }
    void TearDown() override { CloseIdleDbHandles(); }

    std::string fileBytes() const {
        return std::filesystem::exists(m_dir / "sys.ini") ? m_dir.read("sys.ini") : "<no file>";
    }

    // The rows this sheet wrote: settings changes of the alarm pages.
    std::vector<AuditRow> settingsRows() {
        DbSession s;
        std::vector<AuditRow> out;
        for (AuditRow& r : ReadAuditRows(s.db(), "", "9999-12-31 23:59:59"))
            if (r.entry.action == audit::kAlarmSettings || r.entry.action == audit::kSmsSettings)
                out.push_back(std::move(r));
        return out;
    }

    static AlarmSheetTexts textsOf(const SysSettings& s) {
        return {FormatUnifiedLimits(UnifiedLimitsOf(s)), AlarmBasicTextsOf(s), SmsAlarmTextsOf(s)};
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : m_ops.messages()) out.push_back(m.text);
        return out;
    }

    test::TempDir m_dir{true};
    test::RecordingNotifier m_ops;
    SysSettings m_settings;
    AlarmSheetSaver m_saver{m_settings, m_ops, 1};
};

TEST_F(AlarmSheetSaverTest, LimitsPageWritesItsFourKeysAndOneAuditRow) {
    ASSERT_TRUE(m_saver.saveLimits({"35", "10.5", " +80 ", "20"}));
    EXPECT_EQ(fileBytes(),
              test::gbk("[报警设置]\r\n统一温度报警上限=35.0\r\n统一温度报警下限=10.5\r\n"
                        "统一湿度报警上限=80.0\r\n统一湿度报警下限=20.0\r\n"));
    EXPECT_EQ(m_settings.UnifiedTempWarnUp, 35.0f);
    EXPECT_EQ(m_settings.UnifiedRHWarnUp, 80.0f);

    const auto rows = settingsRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry.action, "修改报警设置");
    EXPECT_EQ(rows[0].entry.userLevel, 1);
    EXPECT_EQ(rows[0].entry.pointId, 0);
    EXPECT_EQ(rows[0].entry.rowCount, 4);
    EXPECT_EQ(rows[0].entry.oldValue,
              "统一温度报警上限=100.0; 统一温度报警下限=0.0; 统一湿度报警上限=100.0; "
              "统一湿度报警下限=0.0");
    EXPECT_EQ(rows[0].entry.newValue,
              "统一温度报警上限=35.0; 统一温度报警下限=10.5; 统一湿度报警上限=80.0; "
              "统一湿度报警下限=20.0");
    EXPECT_TRUE(m_ops.messages().empty());
}

TEST_F(AlarmSheetSaverTest, OnlyStoredValuesThatChangeAreAudited) {
    // The file as someone left it: values typed differently but read the same.
    m_dir.write("sys.ini",
                test::gbk("[报警设置]\r\n统一温度报警上限=35\r\n统一温度报警下限=10.50\r\n"));
    LoadSysSettings(m_settings);
    ASSERT_TRUE(m_saver.saveLimits({"35.0", "10.5", "100", "0"}));
    EXPECT_TRUE(settingsRows().empty()) << "nothing the program reads changed";
    EXPECT_EQ(fileBytes(),
              test::gbk("[报警设置]\r\n统一温度报警上限=35.0\r\n统一温度报警下限=10.5\r\n"
                        "统一湿度报警上限=100.0\r\n统一湿度报警下限=0.0\r\n"));

    ASSERT_TRUE(m_saver.saveLimits({"35", "10.5", "95", "0"}));
    const auto rows = settingsRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry.oldValue, "统一湿度报警上限=100.0");
    EXPECT_EQ(rows[0].entry.newValue, "统一湿度报警上限=95.0");
    EXPECT_EQ(rows[0].entry.rowCount, 1);
}

// "统一报警值" puts the limits into the settings without saving them; the change is still
// the file's, and the save that stores it records it.
TEST_F(AlarmSheetSaverTest, LimitsSetButNotSavedAreAuditedWhenSaved) {
    SetUnifiedLimits(m_settings, {35.0f, 10.0f, 100.0f, 0.0f});
    ASSERT_TRUE(m_saver.saveLimits({"35", "10", "100", "0"}));
    const auto rows = settingsRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry.oldValue, "统一温度报警上限=100.0; 统一温度报警下限=0.0");
    EXPECT_EQ(rows[0].entry.newValue, "统一温度报警上限=35.0; 统一温度报警下限=10.0");
}

TEST_F(AlarmSheetSaverTest, BasicPageWritesItsKeysInOrderWithThePlayedFile) {
    AlarmBasicTexts t = AlarmBasicTextsOf(m_settings);
    t.builtInSound = "Alarm3";
    ASSERT_TRUE(m_saver.saveBasic(t));
    EXPECT_EQ(fileBytes(),
              test::gbk("[报警基本设置]\r\n是否开启报警事件记录=1\r\n报警记录间隔小时=0\r\n"
                        "报警记录间隔分钟=2\r\n报警记录间隔秒=0\r\n是否开启报警声音=1\r\n"
                        "报警声音单选按钮=0\r\n自带报警声音索引=2\r\n选择报警声音文件路径=\r\n"
                        "报警声音文件路径=./AlarmSound/Alarm3.wav\r\n启用实时报警=0\r\n"));
    EXPECT_EQ(m_settings.AlarmSoundIndex, 2);
    EXPECT_EQ(m_settings.AlarmSoundPath, "./AlarmSound/Alarm3.wav");
    auto rows = settingsRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry.oldValue,
              "自带报警声音索引=0; 报警声音文件路径=./AlarmSound/Alarm1.wav");
    EXPECT_EQ(rows[0].entry.newValue,
              "自带报警声音索引=2; 报警声音文件路径=./AlarmSound/Alarm3.wav");

    // A chosen file with a Chinese name, the switches off, and an interval the 8-bit
    // field keeps the low byte of.
    t.soundSource = kSoundSourceFile;
    t.chosenPath = "/srv/声音/警报.wav";
    t.recordEnabled = false;
    t.soundEnabled = false;
    t.recordSeconds = "300";
    t.liveAlarms = true;
    ASSERT_TRUE(m_saver.saveBasic(t));
    EXPECT_EQ(fileBytes(),
              test::gbk("[报警基本设置]\r\n是否开启报警事件记录=0\r\n报警记录间隔小时=0\r\n"
                        "报警记录间隔分钟=2\r\n报警记录间隔秒=44\r\n是否开启报警声音=0\r\n"
                        "报警声音单选按钮=1\r\n自带报警声音索引=2\r\n"
                        "选择报警声音文件路径=/srv/声音/警报.wav\r\n"
                        "报警声音文件路径=/srv/声音/警报.wav\r\n启用实时报警=1\r\n"));
    rows = settingsRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].entry.oldValue,
              "是否开启报警事件记录=1; 报警记录间隔秒=0; 是否开启报警声音=1; 报警声音单选按钮=0; "
              "选择报警声音文件路径=; 报警声音文件路径=./AlarmSound/Alarm3.wav; 启用实时报警=0");
    EXPECT_EQ(rows[1].entry.newValue,
              "是否开启报警事件记录=0; 报警记录间隔秒=44; 是否开启报警声音=0; 报警声音单选按钮=1; "
              "选择报警声音文件路径=/srv/声音/警报.wav; 报警声音文件路径=/srv/声音/警报.wav; "
              "启用实时报警=1");

    // What was written reads back as the same settings.
    SysSettings back;
    LoadSysSettings(back);
    EXPECT_EQ(back.AlarmRecordInterval.seconds, 44);
    EXPECT_EQ(back.ChosenSoundPath, "/srv/声音/警报.wav");
    EXPECT_EQ(back.AlarmSoundSource, 1);
    EXPECT_EQ(back.LiveAlarmEnabled, 1);
}

TEST_F(AlarmSheetSaverTest, SmsPageWritesItsKeysInOrderAndTheChangedPortLast) {
    SmsAlarmTexts t = SmsAlarmTextsOf(m_settings);
    t.phoneEnabled[0] = true;
    t.phoneNumber[0] = "13800138000";
    t.repeatMinutes = "15";
    t.port = "COM5";
    ASSERT_TRUE(m_saver.saveSms(t));
    EXPECT_EQ(
        fileBytes(),
        test::gbk("[短信报警设置]\r\n是否开启短信报警=1\r\n是否开启第1个手机号=1\r\n"
                  "第1个手机号=13800138000\r\n是否开启第2个手机号=0\r\n第2个手机号=\r\n"
                  "是否开启第3个手机号=0\r\n第3个手机号=\r\n是否开启第4个手机号=0\r\n"
                  "第4个手机号=\r\n是否开启第5个手机号=0\r\n第5个手机号=\r\n报警开始发送=1\r\n"
                  "报警期间发送=0\r\n短信报警发送间隔=15\r\n短信报警发送次数=3\r\n"
                  "报警结束发送=1\r\n短信息中心号码=\r\n短信报警端口=COM5\r\n"));
    EXPECT_EQ(m_settings.SmsPort, "COM5");
    EXPECT_TRUE(m_saver.restartPending());
    const auto rows = settingsRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entry.action, "修改短信报警设置");
    EXPECT_EQ(rows[0].entry.oldValue,
              "是否开启第1个手机号=0; 第1个手机号=; 短信报警发送间隔=30; 短信报警端口=COM2");
    EXPECT_EQ(
        rows[0].entry.newValue,
        "是否开启第1个手机号=1; 第1个手机号=13800138000; 短信报警发送间隔=15; 短信报警端口=COM5");
}

TEST_F(AlarmSheetSaverTest, SmsPortIsStoredAndRestartsOnlyWhenItChanged) {
    struct Case {
        const char* what;
        const char* port;
        bool withPort;
        bool restart;
        const char* stored;
    };
    const Case cases[] = {
        {"the stored port again", "COM2", true, false, "COM2"},
        {"a new port", "COM7", true, true, "COM7"},
        {"a device path typed in", " /dev/ttyUSB0 ", true, true, "/dev/ttyUSB0"},
        {"a new port left out by the sync button", "COM7", false, false, "COM2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SysSettings settings;
        std::filesystem::remove(m_dir / "sys.ini");
        AlarmSheetSaver saver(settings, m_ops, 1);
        SmsAlarmTexts t = SmsAlarmTextsOf(settings);
        t.port = c.port;
        ASSERT_TRUE(c.withPort ? saver.saveSms(t) : saver.saveSmsWithoutPort(t));
        EXPECT_EQ(saver.restartPending(), c.restart);
        EXPECT_EQ(settings.SmsPort, c.stored);
        SysSettings back;
        LoadSysSettings(back);
        EXPECT_EQ(back.SmsPort, c.stored);
        EXPECT_EQ(fileBytes().find(test::gbk("短信报警端口")) != std::string::npos, c.restart);
    }
}

TEST_F(AlarmSheetSaverTest, OkAndApplySaveTheActivePageOnly) {
    AlarmSheetTexts texts = textsOf(m_settings);
    texts.limits.tempUp = "40";
    texts.basic.builtInSound = "Alarm2";
    texts.sms.port = "COM4";

    ASSERT_EQ(m_saver.ok(AlarmPage::Basic, texts), AlarmSheetSaver::OkStep::Close);
    SysSettings back;
    LoadSysSettings(back);
    EXPECT_EQ(back.UnifiedTempWarnUp, 100.0f) << "the limits page was not active";
    EXPECT_EQ(back.AlarmSoundIndex, 1);
    EXPECT_EQ(back.SmsPort, "COM2");
    EXPECT_EQ(fileBytes().find(test::gbk("[报警设置]")), std::string::npos);
    EXPECT_EQ(fileBytes().find(test::gbk("[短信报警设置]")), std::string::npos);

    ASSERT_TRUE(m_saver.apply(AlarmPage::Limits, texts));
    LoadSysSettings(back);
    EXPECT_EQ(back.UnifiedTempWarnUp, 40.0f);
    EXPECT_FALSE(m_saver.restartPending());
}

TEST_F(AlarmSheetSaverTest, APortAppliedOnPageThreeRestartsAtOkOnAnyPage) {
    AlarmSheetTexts texts = textsOf(m_settings);
    texts.sms.port = "COM6";
    ASSERT_TRUE(m_saver.apply(AlarmPage::Sms, texts));
    EXPECT_TRUE(m_saver.restartPending());
    // Applying the same port again changes nothing and keeps the restart asked for.
    texts = textsOf(m_settings);
    ASSERT_TRUE(m_saver.apply(AlarmPage::Sms, texts));
    EXPECT_EQ(m_saver.ok(AlarmPage::Limits, texts), AlarmSheetSaver::OkStep::RestartAndClose);
}

TEST_F(AlarmSheetSaverTest, RefusedInputWritesNothingAndKeepsTheSheetOpen) {
    struct Case {
        const char* what;
        AlarmPage page;
        void (*spoil)(AlarmSheetTexts&);
        AlarmSheetField field;
        std::string message;
    };
    const Case cases[] = {
        {"limit not a number", AlarmPage::Limits, [](AlarmSheetTexts& t) { t.limits.rhLow = "x"; },
         AlarmSheetField::RHLow, "请输入一个数字。"},
        {"sound typed, not chosen", AlarmPage::Basic,
         [](AlarmSheetTexts& t) { t.basic.builtInSound = "Alarm6"; }, AlarmSheetField::BuiltInSound,
         "请在列表中选择自带报警声音（Alarm1～Alarm5）！"},
        {"hidden interval spoiled", AlarmPage::Basic,
         [](AlarmSheetTexts& t) { t.basic.recordHours = ""; }, AlarmSheetField::RecordHours,
         "请输入一个整数。"},
        {"repeat count not whole", AlarmPage::Sms,
         [](AlarmSheetTexts& t) { t.sms.repeatCount = "2.5"; }, AlarmSheetField::RepeatCount,
         "请输入一个整数。"},
        {"no port", AlarmPage::Sms, [](AlarmSheetTexts& t) { t.sms.port = ""; },
         AlarmSheetField::SmsPort, "请选择短信通信端口！"},
        {"phone number the GBK file cannot hold", AlarmPage::Sms,
         [](AlarmSheetTexts& t) { t.sms.phoneNumber[2] = "138😀"; }, AlarmSheetField::None,
         "第3个手机号含有无法保存到sys.ini的字符：138😀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = m_ops.messages().size();
        AlarmSheetTexts texts = textsOf(m_settings);
        texts.sms.port = "COM3";  // would restart if it were stored
        c.spoil(texts);
        EXPECT_EQ(m_saver.ok(c.page, texts), AlarmSheetSaver::OkStep::Stay);
        EXPECT_EQ(m_saver.refusedField(), c.field);
        ASSERT_EQ(m_ops.messages().size(), before + 1);
        EXPECT_EQ(m_ops.messages().back().text, c.message);
        EXPECT_EQ(fileBytes(), "<no file>");
        EXPECT_FALSE(m_saver.restartPending());
    }
    EXPECT_EQ(m_settings.SmsPort, "COM2");
    EXPECT_TRUE(settingsRows().empty());
}

TEST_F(AlarmSheetSaverTest, AFileThatCannotBeWrittenIsReportedAndClosesNothing) {
    std::filesystem::create_directory(m_dir / "sys.ini");
    AlarmSheetTexts texts = textsOf(m_settings);
    texts.limits.tempUp = "40";
    EXPECT_EQ(m_saver.ok(AlarmPage::Limits, texts), AlarmSheetSaver::OkStep::Stay);
    EXPECT_EQ(messages(), std::vector<std::string>{"无法写入配置文件sys.ini，设置未能全部保存！"});
    EXPECT_TRUE(settingsRows().empty()) << "nothing reached the file";
    texts.sms.port = "COM3";
    EXPECT_FALSE(m_saver.apply(AlarmPage::Sms, texts));
    EXPECT_FALSE(m_saver.restartPending()) << "a port that was not stored needs no restart";
}

TEST_F(AlarmSheetSaverTest, AnAuditTrailThatTakesNoRowIsReportedAfterTheSave) {
    CloseIdleDbHandles();
    std::filesystem::remove(m_dir / "THDataBase.mdb");
    ASSERT_TRUE(m_saver.saveLimits({"40", "0", "100", "0"}));
    SysSettings back;
    LoadSysSettings(back);
    EXPECT_EQ(back.UnifiedTempWarnUp, 40.0f);
    EXPECT_EQ(messages(), std::vector<std::string>{"设置已保存，但无法写入审计记录！"});
    // Nothing changed, nothing to record, nothing to report.
    ASSERT_TRUE(m_saver.saveLimits({"40", "0", "100", "0"}));
    EXPECT_EQ(m_ops.messages().size(), 1u);
}

}  // namespace
