#include "common/SysSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Gbk.h"
#include "common/IniFile.h"
#include "support/GbkBytes.h"
#include "support/TempDir.h"

using namespace vth;
using vth::test::TempDir;

namespace {

using test::gbk;

constexpr int kKeyCount = static_cast<int>(SysKey::Count);

SysKey keyAt(int i) { return static_cast<SysKey>(i); }

// Every key's field in its file form, so two records compare key by key.
void expectSameSettings(const SysSettings& got, const SysSettings& want) {
    for (int i = 0; i < kKeyCount; ++i)
        EXPECT_EQ(FormatSysSetting(got, keyAt(i)), FormatSysSetting(want, keyAt(i))) << "key #" << i;
    EXPECT_EQ(got.PointCount, want.PointCount);
}

// The program's working directory with its sys.ini, as the program finds it at start-up.
class SysSettingsTest : public ::testing::Test {
protected:
    SysSettingsTest() : m_dir(true) {}
    void writeUtf8AsGbk(const std::string& utf8) const { m_dir.write("sys.ini", gbk(utf8)); }
    std::string fileText() const { return gbkToUtf8(m_dir.read("sys.ini")).value_or("<not GBK>"); }
    SysSettings load() const {
        SysSettings s;
        LoadSysSettings(s);
        return s;
    }
    std::vector<std::string> loadWarnings() const {
        SysSettings s;
        return LoadSysSettings(s);
    }

    TempDir m_dir;
};

// A record with every field away from its default.
SysSettings scrambled() {
    SysSettings s;
    s.MonitorName = "x";
    s.HostCode = 7;
    s.PointCount = 9;
    s.NormalInterval = {9, 9, 9};
    s.AlarmInterval = {9, 9, 9};
    s.CommPort = "x";
    s.PollIntervalMs = 9;
    s.UnifiedTempWarnUp = 9.0f;
    s.UnifiedTempWarnLow = 9.0f;
    s.UnifiedRHWarnUp = 9.0f;
    s.UnifiedRHWarnLow = 9.0f;
    s.AlarmRecordEnabled = 9;
    s.AlarmRecordInterval = {9, 9, 9};
    s.AlarmSoundEnabled = 9;
    s.AlarmSoundSource = 9;
    s.AlarmSoundIndex = 9;
    s.ChosenSoundPath = "x";
    s.AlarmSoundPath = "x";
    s.LiveAlarmEnabled = 9;
    s.SmsEnabled = 9;
    for (int i = 0; i < kPhoneCount; ++i) {
        s.PhoneEnabled[i] = 9;
        s.PhoneNumber[i] = "x";
    }
    s.SmsPort = "x";
    s.SmsCentre = "x";
    s.SendOnAlarmStart = 9;
    s.SendDuringAlarm = 9;
    s.SmsRepeatMinutes = 9;
    s.SmsRepeatCount = 9;
    s.SendOnAlarmEnd = 9;
    s.AutoSyncHistory = 9;
    s.AutoSyncNodeTime = 9;
    s.AutoSyncServerTime = 9;
    s.ClearAfterSync = 9;
    s.CommFailLimit = 9;
    s.SendRetryLimit = 9;
    return s;
}

}  // namespace

TEST_F(SysSettingsTest, NoFileGivesTheDefaults) {
    SysSettings s = scrambled();
    EXPECT_TRUE(LoadSysSettings(s).empty());

    EXPECT_EQ(s.MonitorName, "温湿度自动监测系统");
    EXPECT_EQ(s.PointCount, 1);
    EXPECT_EQ(s.CommPort, "COM1");
    EXPECT_EQ(s.PollIntervalMs, 500);
    EXPECT_EQ(s.HostCode, 1);
    EXPECT_EQ(s.NormalInterval.minutes, 30);
    EXPECT_EQ(s.AlarmInterval.minutes, 2);
    EXPECT_EQ(s.UnifiedTempWarnUp, 100.0f);
    EXPECT_EQ(s.AlarmSoundPath, "./AlarmSound/Alarm1.wav");
    EXPECT_EQ(s.LiveAlarmEnabled, 0) << "a station without the key behaves as before";
    EXPECT_EQ(s.SmsPort, "COM2");
    EXPECT_EQ(s.CommFailLimit, 20);
    EXPECT_EQ(s.SendRetryLimit, 3);
    EXPECT_EQ(s.ClearAfterSync, 1);
    // Every field was set from the table, and the table agrees with the initialisers.
    expectSameSettings(s, SysSettings{});
    EXPECT_FALSE(std::filesystem::exists(m_dir / "sys.ini")) << "reading creates no file";
}

TEST_F(SysSettingsTest, ValuesAreConvertedLikeAtoiIntoTheFieldWidth) {
    writeUtf8AsGbk(
        "[基本参数]\r\n"
        "监测名称=一号冷库\r\n"
        "主机软件编码=70000\r\n"
        "监控测点数=12\r\n"
        "数据保存间隔小时=300\r\n"
        "数据保存间隔分钟=-1\r\n"
        "数据保存间隔秒=12abc\r\n"
        "报警数据保存间隔分钟=分钟\r\n"
        "数据通信端口=/dev/ttyUSB0\r\n"
        "轮询数据时间毫秒=  250  \r\n"
        "[报警设置]\r\n"
        "统一温度报警上限=36.55\r\n"
        "统一温度报警下限=-5.5度\r\n"
        "统一湿度报警上限=高\r\n"
        "[通信中断设置]\r\n"
        "中断次数=1234567890\r\n");
    const SysSettings s = load();
    EXPECT_EQ(loadWarnings(), std::vector<std::string>{}) << "atoi and atof decide, silently";

    EXPECT_EQ(s.MonitorName, "一号冷库");
    EXPECT_EQ(s.HostCode, 4464) << "70000 keeps its low 16 bits";
    EXPECT_EQ(s.PointCount, 1) << "one point whatever 监控测点数 says";
    EXPECT_EQ(s.NormalInterval.hours, 44) << "300 keeps its low 8 bits";
    EXPECT_EQ(s.NormalInterval.minutes, 255);
    EXPECT_EQ(s.NormalInterval.seconds, 12);
    EXPECT_EQ(s.AlarmInterval.minutes, 0) << "non-numeric reads as 0";
    EXPECT_EQ(s.AlarmInterval.hours, 0) << "missing key keeps its default";
    EXPECT_EQ(s.CommPort, "/dev/ttyUSB0") << "device paths are not cut to 9 bytes";
    EXPECT_EQ(s.PollIntervalMs, 250);
    EXPECT_FLOAT_EQ(s.UnifiedTempWarnUp, 36.55f);
    EXPECT_FLOAT_EQ(s.UnifiedTempWarnLow, -5.5f);
    EXPECT_EQ(s.UnifiedRHWarnUp, 0.0f);
    EXPECT_EQ(s.UnifiedRHWarnLow, 0.0f);
    EXPECT_EQ(s.CommFailLimit, 123456789) << "read size 10 keeps 9 digits";
    EXPECT_EQ(s.SendRetryLimit, 3);
}

TEST_F(SysSettingsTest, TextsAreCutToTheirReadSize) {
    struct Case {
        const char* what;
        const char* name;  // 监测名称, read size 30
        const char* want;
    };
    const Case cases[] = {
        {"30 bytes ending on a character", "A温湿度自动监测系统温湿度自动B", "A温湿度自动监测系统温湿度自动"},
        {"30 bytes of double-byte characters", "温湿度自动监测系统温湿度自动监", "温湿度自动监测系统温湿度自动"},
        {"29 bytes kept whole", "温湿度自动监测系统温湿度自动A", "温湿度自动监测系统温湿度自动A"},
    };
    for (const auto& c : cases) {
        writeUtf8AsGbk(std::string("[基本参数]\n监测名称=") + c.name + "\n");
        EXPECT_EQ(load().MonitorName, c.want) << c.what;
        EXPECT_LE(gbk(load().MonitorName).size(), 29u) << c.what;
        EXPECT_TRUE(loadWarnings().empty()) << c.what << ": only port names are named when cut";
    }

    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    writeUtf8AsGbk("[基本参数]\n数据通信端口=" + byId + "\n[短信报警设置]\n短信报警端口=" + byId + "\n");
    EXPECT_EQ(load().CommPort, byId);
    EXPECT_EQ(load().SmsPort, byId);

    // Phone numbers are read with 15 bytes: 14 digits survive.
    writeUtf8AsGbk("[短信报警设置]\n第1个手机号=138001380001234\n");
    EXPECT_EQ(load().PhoneNumber[0], "13800138000123");
}

// 0, -5 or "abc" used to become 0 ms, which the link raises to 10 ms: about 100 requests a
// second on the bus, and nobody told.
TEST_F(SysSettingsTest, PollPeriodThatIsNoPositiveWholeNumberFallsBackWithOneWarning) {
    struct Case {
        const char* line;  // "" leaves the key out
        int32_t want;
        const char* named;  // what the warning quotes; nullptr for no warning
    };
    const Case cases[] = {
        {"轮询数据时间毫秒=0", 500, "\"0\""},
        {"轮询数据时间毫秒=-5", 500, "\"-5\""},
        {"轮询数据时间毫秒=abc", 500, "\"abc\""},
        {"轮询数据时间毫秒=", 500, "\"\""},
        {"轮询数据时间毫秒=12abc", 500, "\"12abc\""},
        {"轮询数据时间毫秒=2.5", 500, "\"2.5\""},
        {"轮询数据时间毫秒=+-3", 500, "\"+-3\""},
        {"轮询数据时间毫秒=1", 1, nullptr},  // small stays small; the link keeps its own floor
        {"轮询数据时间毫秒=+40", 40, nullptr},
        {"轮询数据时间毫秒= 250 ", 250, nullptr},
        {"轮询数据时间毫秒=999999999", 999999999, nullptr},
        {"", 500, nullptr},
    };
    for (const Case& c : cases) {
        writeUtf8AsGbk(std::string("[基本参数]\r\n") + c.line + "\r\n[通信中断设置]\r\n中断次数=abc\r\n");
        SysSettings s = scrambled();
        const std::vector<std::string> warnings = LoadSysSettings(s);
        EXPECT_EQ(s.PollIntervalMs, c.want) << c.line;
        EXPECT_EQ(s.CommFailLimit, 0) << "other keys keep atoi: " << c.line;
        if (!c.named) {
            EXPECT_EQ(warnings, std::vector<std::string>{}) << c.line;
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u) << c.line;
        EXPECT_NE(warnings[0].find(std::string("[基本参数] 轮询数据时间毫秒=") + c.named),
                  std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find("500"), std::string::npos) << "names what is used instead";
    }
}

// Port names are read with 260 bytes, so 259 survive; a longer one used to be cut
// without a word and the link then failed on a name nobody had written.
TEST_F(SysSettingsTest, PortNameLongerThanItsReadSizeIsNamed) {
    const std::string dir = "/dev/serial/by-id/";
    auto nameOf = [&](std::size_t bytes) { return dir + std::string(bytes - dir.size(), 'p'); };
    struct Case {
        std::size_t commBytes, smsBytes;
        std::vector<std::string> keysNamed;
    };
    const Case cases[] = {
        {259, 259, {}},
        {260, 20, {"数据通信端口"}},
        {20, 300, {"短信报警端口"}},
        {261, 260, {"数据通信端口", "短信报警端口"}},  // in the order of the key table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.commBytes) + " / " + std::to_string(c.smsBytes));
        writeUtf8AsGbk("[短信报警设置]\n短信报警端口=" + nameOf(c.smsBytes) +
                       "\n[基本参数]\n数据通信端口=" + nameOf(c.commBytes) + "\n");
        SysSettings s;
        const std::vector<std::string> warnings = LoadSysSettings(s);
        EXPECT_EQ(s.CommPort, nameOf(std::min<std::size_t>(c.commBytes, 259)));
        EXPECT_EQ(s.SmsPort, nameOf(std::min<std::size_t>(c.smsBytes, 259)));
        ASSERT_EQ(warnings.size(), c.keysNamed.size());
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_NE(warnings[i].find(c.keysNamed[i]), std::string::npos) << warnings[i];
            EXPECT_NE(warnings[i].find("259"), std::string::npos) << warnings[i];
        }
    }
}

TEST_F(SysSettingsTest, PhoneKeysLandInTheirOwnSlots) {
    std::string text = "[短信报警设置]\n";
    for (int n = 1; n <= kPhoneCount; ++n) {
        text += "是否开启第" + std::to_string(n) + "个手机号=" + std::to_string(n % 2) + "\n";
        text += "第" + std::to_string(n) + "个手机号=1390000000" + std::to_string(n) + "\n";
    }
    writeUtf8AsGbk(text);
    const SysSettings s = load();
    for (int i = 0; i < kPhoneCount; ++i) {
        EXPECT_EQ(s.PhoneEnabled[i], (i + 1) % 2) << i;
        EXPECT_EQ(s.PhoneNumber[i], "1390000000" + std::to_string(i + 1)) << i;
    }
}

TEST_F(SysSettingsTest, FilesNotInGbkDoNotCrashAndFallBackToDefaults) {
    // Saved as UTF-8 by an editor: no section name matches, everything is default.
    m_dir.write("sys.ini", "\xEF\xBB\xBF[基本参数]\r\n监测名称=仓库\r\n数据通信端口=COM5\r\n");
    expectSameSettings(load(), SysSettings{});

    // Garbage in the values of a GBK file: the unreadable ones take their defaults.
    m_dir.write("sys.ini", gbk("[基本参数]\r\n监测名称=") + "\xFF\xFE\x81" + "\r\n" +
                               gbk("数据通信端口=COM\xE2\x82\xAC\r\n") + gbk("轮询数据时间毫秒=") +
                               "1\xFF" + "\r\n" + std::string("\0\x01\x02[\r\n", 6) +
                               gbk("[通信中断设置]\r\n中断次数=7\r\n"));
    const SysSettings s = load();
    EXPECT_EQ(s.MonitorName, "温湿度自动监测系统");
    EXPECT_EQ(s.CommPort, "COM€") << "0x80 is the euro sign in code page 936";
    EXPECT_EQ(s.PollIntervalMs, 500);
    EXPECT_EQ(s.CommFailLimit, 7);
}

TEST_F(SysSettingsTest, WritersStoreTheFieldAndTheFileInTheirFormats) {
    SysSettings s;
    EXPECT_TRUE(SaveSysSetting(s, SysKey::AutoSyncHistory, 0));
    EXPECT_TRUE(SaveSysSetting(s, SysKey::UnifiedTempWarnUp, 36.55));
    EXPECT_TRUE(SaveSysSetting(s, SysKey::UnifiedTempWarnLow, -10));
    EXPECT_TRUE(SaveSysSetting(s, SysKey::UnifiedRHWarnUp, 80.0f));
    EXPECT_TRUE(SaveSysSetting(s, SysKey::AlarmRecordMinutes, 300));
    EXPECT_TRUE(SaveSysSetting(s, SysKey::CommPort, std::string("COM3")));
    EXPECT_TRUE(SaveSysSetting(s, phoneNumberKey(2), std::string("13900000003")));
    EXPECT_TRUE(SaveSysSetting(s, phoneEnabledKey(2), 1));

    EXPECT_EQ(s.AutoSyncHistory, 0);
    EXPECT_FLOAT_EQ(s.UnifiedTempWarnUp, 36.55f);
    EXPECT_EQ(s.UnifiedTempWarnLow, -10.0f);
    EXPECT_EQ(s.AlarmRecordInterval.minutes, 44);
    EXPECT_EQ(s.CommPort, "COM3");
    EXPECT_EQ(s.PhoneNumber[2], "13900000003");
    EXPECT_EQ(s.PhoneEnabled[2], 1);

    // Float 36.55 is 36.5499…, so one decimal gives 36.5; the 8-bit field stores 44.
    EXPECT_EQ(fileText(),
              "[一键同步设置]\r\n自动同步历史数据=0\r\n"
              "[报警设置]\r\n统一温度报警上限=36.5\r\n统一温度报警下限=-10.0\r\n统一湿度报警上限=80.0\r\n"
              "[报警基本设置]\r\n报警记录间隔分钟=44\r\n"
              "[基本参数]\r\n数据通信端口=COM3\r\n"
              "[短信报警设置]\r\n第3个手机号=13900000003\r\n是否开启第3个手机号=1\r\n");
}

TEST_F(SysSettingsTest, WriterRefusesAValueOfTheWrongKind) {
    SysSettings s;
    EXPECT_FALSE(SaveSysSetting(s, SysKey::CommPort, 5));
    EXPECT_FALSE(SaveSysSetting(s, SysKey::PollIntervalMs, 1.5));
    EXPECT_FALSE(SaveSysSetting(s, SysKey::PollIntervalMs, std::string("250")));
    EXPECT_FALSE(SaveSysSetting(s, SysKey::PointCount, 12));
    EXPECT_FALSE(SaveSysSetting(s, SysKey::Count, 1));
    expectSameSettings(s, SysSettings{});
    EXPECT_FALSE(std::filesystem::exists(m_dir / "sys.ini"));
}

TEST_F(SysSettingsTest, WriterKeepsTheRestOfAnExistingFile) {
    const std::string before = gbk(
        "; 现场配置\r\n"
        "[基本参数]\r\n"
        "监测名称=一号冷库\r\n"
        "数据通信端口=COM1\r\n"
        "[一键同步设置]\r\n"
        "自动同步历史数据=1\r\n");
    m_dir.write("sys.ini", before);
    SysSettings s = load();
    ASSERT_TRUE(SaveSysSetting(s, SysKey::CommPort, std::string("COM2")));

    std::string want = before;
    const std::string oldLine = gbk("数据通信端口=COM1");
    want.replace(want.find(oldLine), oldLine.size(), gbk("数据通信端口=COM2"));
    EXPECT_EQ(m_dir.read("sys.ini"), want);
}

TEST_F(SysSettingsTest, EveryKeyRoundTripsThroughTheFile) {
    // Distinct values for all keys: a key spelt twice in the table, or stored into the
    // wrong field, shows up as a mismatch after loading.
    SysSettings written;
    for (int i = 0; i < kKeyCount; ++i) {
        const SysKey key = keyAt(i);
        if (key == SysKey::PointCount)
            continue;
        const std::string current = FormatSysSetting(written, key);
        const bool isText = SaveSysSetting(written, key, "v" + std::to_string(i));
        if (!isText) {
            ASSERT_TRUE(SaveSysSetting(written, key, i + 3)) << "key #" << i << " was " << current;
        }
    }
    ASSERT_TRUE(IniFile::WriteString("./sys.ini", "基本参数", "监控测点数", "40"));

    const SysSettings loaded = load();
    expectSameSettings(loaded, written);
    EXPECT_EQ(loaded.PointCount, 1);
    EXPECT_EQ(loaded.MonitorName, "v0");
    EXPECT_EQ(loaded.SendRetryLimit, static_cast<int>(SysKey::SendRetryLimit) + 3);
    EXPECT_EQ(loaded.MainDbUrl, "v" + std::to_string(static_cast<int>(SysKey::MainDbUrl)));
    // The database layer reads the one key it needs from the same file.
    EXPECT_EQ(ReadMainDbUrl(), loaded.MainDbUrl);
}

TEST_F(SysSettingsTest, BackgroundPicturesHaveTheirDefaults) {
    struct Case {
        const char* section;
        const char* want;
    };
    const Case defaults[] = {
        {"TitleDlgBk", "./background/title.bmp"},
        {"BtnDlgBk", "./background/title.bmp"},
        {"StateDlgBk", "./background/title.bmp"},
        {"IdShowDlgBk", "./background/title.bmp"},
        {"RealDataDlgBk", "./background/RealDataView.bmp"},
    };
    for (const auto& c : defaults)
        EXPECT_EQ(ReadBackgroundBmp(c.section), c.want) << c.section;

    m_dir.write("background.ini", gbk("[BtnDlgBk]\r\nbmp=./background/按钮.bmp\r\n"));
    EXPECT_EQ(ReadBackgroundBmp("BtnDlgBk"), "./background/按钮.bmp");
    EXPECT_EQ(ReadBackgroundBmp("TitleDlgBk"), "./background/title.bmp");
}
