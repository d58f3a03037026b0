// The decisions of the alarm settings sheet's three pages, without windows or files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/AlarmBasicPage.h"
#include "settings/AlarmLimitsPage.h"
#include "settings/NodeLimitsSync.h"
#include "settings/SmsAlarmPage.h"

using namespace vth;

namespace {

const std::string kOrder = "请输入正确的温湿度上下限值！\n下限值必须小于上限值！";
const std::string kNotNumber = "请输入一个数字。";
const std::string kNotInteger = "请输入一个整数。";

TEST(UnifiedLimits, EditsMustHoldNumbersInAnyOrder) {
    struct Case {
        UnifiedLimitsTexts texts;
        AlarmSheetField bad;
        UnifiedLimits want;
    };
    const Case cases[] = {
        {{"35", "10.5", "80", "20"}, AlarmSheetField::None, {35.0f, 10.5f, 80.0f, 20.0f}},
        // The save does not look at the order; that is the business of "统一报警值".
        {{"10", "35", "20", "80"}, AlarmSheetField::None, {10.0f, 35.0f, 20.0f, 80.0f}},
        {{" +35.5 ", "-5", "1e2", "0"}, AlarmSheetField::None, {35.5f, -5.0f, 100.0f, 0.0f}},
        {{"abc", "10", "80", "20"}, AlarmSheetField::TempUp, {}},
        {{"35", "", "80", "20"}, AlarmSheetField::TempLow, {}},
        {{"35", "10", "80%", "20"}, AlarmSheetField::RHUp, {}},
        {{"35", "10", "80", "nan"}, AlarmSheetField::RHLow, {}},
        {{"35", "10", "80", "1.2.3"}, AlarmSheetField::RHLow, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.tempUp + "/" + c.texts.tempLow + "/" + c.texts.rhUp + "/" +
                     c.texts.rhLow);
        const UnifiedLimitsParse p = ParseUnifiedLimits(c.texts);
        EXPECT_EQ(p.badField, c.bad);
        if (c.bad == AlarmSheetField::None) {
            EXPECT_TRUE(p.message.empty());
            EXPECT_EQ(p.values.tempUp, c.want.tempUp);
            EXPECT_EQ(p.values.tempLow, c.want.tempLow);
            EXPECT_EQ(p.values.rhUp, c.want.rhUp);
            EXPECT_EQ(p.values.rhLow, c.want.rhLow);
        } else {
            EXPECT_EQ(p.message, kNotNumber);
        }
    }
}

TEST(UnifiedLimits, TheNodeCheckWantsRisingPairsItCanHold) {
    struct Case {
        UnifiedLimits limits;
        AlarmSheetField bad;
        std::string message;
    };
    const Case cases[] = {
        {{30.0f, 20.0f, 80.0f, 20.0f}, AlarmSheetField::None, ""},
        {{20.0f, 30.0f, 80.0f, 20.0f}, AlarmSheetField::TempUp, kOrder},
        {{20.0f, 20.0f, 80.0f, 20.0f}, AlarmSheetField::TempUp, kOrder},
        // Both arrive at the node as 253: no range at all.
        {{25.39f, 25.31f, 80.0f, 20.0f}, AlarmSheetField::TempUp, kOrder},
        {{30.0f, 20.0f, 20.0f, 80.0f}, AlarmSheetField::RHUp, kOrder},
        {{3276.8f, 20.0f, 80.0f, 20.0f},
         AlarmSheetField::TempUp,
         "温度上限超出范围(-3276.8～3276.7)！"},
        {{30.0f, -3277.0f, 80.0f, 20.0f},
         AlarmSheetField::TempLow,
         "温度下限超出范围(-3276.8～3276.7)！"},
        {{30.0f, 20.0f, 5000.0f, 20.0f},
         AlarmSheetField::RHUp,
         "湿度上限超出范围(-3276.8～3276.7)！"},
        {{30.0f, 20.0f, 80.0f, -4000.0f},
         AlarmSheetField::RHLow,
         "湿度下限超出范围(-3276.8～3276.7)！"},
        {{3276.7f, -3276.8f, 3276.7f, -3276.8f}, AlarmSheetField::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const UnifiedLimitsParse p = CheckUnifiedLimits(c.limits);
        EXPECT_EQ(p.badField, c.bad);
        EXPECT_EQ(p.message, c.message);
    }
}

TEST(UnifiedLimits, ComeFromAndGoToTheSettings) {
    SysSettings s;
    EXPECT_EQ(FormatUnifiedLimits(UnifiedLimitsOf(s)).tempUp, "100");
    SetUnifiedLimits(s, {35.5f, -10.0f, 85.0f, 15.5f});
    EXPECT_EQ(s.UnifiedTempWarnUp, 35.5f);
    EXPECT_EQ(s.UnifiedTempWarnLow, -10.0f);
    EXPECT_EQ(s.UnifiedRHWarnUp, 85.0f);
    EXPECT_EQ(s.UnifiedRHWarnLow, 15.5f);
    const UnifiedLimitsTexts t = FormatUnifiedLimits(UnifiedLimitsOf(s));
    EXPECT_EQ(t.tempUp, "35.5");
    EXPECT_EQ(t.tempLow, "-10");
    // What is shown parses back to the very same values.
    const UnifiedLimitsParse back = ParseUnifiedLimits(t);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.values.rhLow, 15.5f);
}

TEST(AlarmList, RowShowsThePointAndTakesTheUnifiedLimits) {
    MonitorPoint p;
    p.Id = 7;
    p.Name = "二号库房";
    p.TempWarnUp = 35.0f;
    p.TempWarnLow = -10.5f;
    p.RHWarnUp = 80.0f;
    p.RHWarnLow = 20.0f;
    AlarmListRow row = AlarmListRowOf(p);
    EXPECT_EQ(row, (AlarmListRow{"7", "二号库房", "35.0", "-10.5", "80.0", "20.0"}));
    PutUnifiedLimits(row, {30.0f, 5.0f, 75.5f, 25.0f});
    EXPECT_EQ(row, (AlarmListRow{"7", "二号库房", "30.0", "5.0", "75.5", "25.0"}));
}

TEST(AlarmList, CellEditsAreCheckedByColumn) {
    const std::string id = "不能修改ID！";
    const std::string number = "请输入数字!";
    struct Case {
        int column;
        const char* text;
        std::string message;
    };
    const Case cases[] = {
        {kListId, "8", id},
        {kListId, "", id},
        {kListName, "冷库 #2", ""},
        {kListName, "", ""},
        {kListTempUp, "35.5", ""},
        {kListTempLow, "-12", ""},
        {kListRHUp, ".5", ""},
        {kListRHLow, "20.", ""},
        {kListTempUp, "1..2", number},
        {kListTempUp, "1.2.3", number},
        {kListTempLow, "--1", number},
        {kListTempLow, "1-2", number},
        {kListRHUp, "-", number},
        {kListRHUp, ".", number},
        {kListRHLow, "", number},
        {kListRHLow, "abc", number},
        {kListTempUp, "1e3", number},
        {kListTempUp, " 12", number},
        {kListTempUp, "+12", number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + ": \"" + c.text + "\"");
        EXPECT_EQ(CheckAlarmListCell(c.column, c.text), c.message);
    }
}

TEST(AlarmList, RowIsCheckedBeforeItGoesToTheNode) {
    struct Case {
        AlarmListRow row;
        std::string message;
    };
    const Case cases[] = {
        {{"3", "x", "30.0", "10.0", "80.0", "20.0"}, ""},
        {{"255", "x", "30.0", "10.0", "80.0", "20.0"}, ""},
        {{"0", "x", "30.0", "10.0", "80.0", "20.0"}, "请输入一个介于 1 和 255 之间的整数。"},
        {{"256", "x", "30.0", "10.0", "80.0", "20.0"}, "请输入一个介于 1 和 255 之间的整数。"},
        {{"3", "x", "10.0", "30.0", "80.0", "20.0"}, kOrder},
        {{"3", "x", "30.0", "10.0", "20.0", "20.0"}, kOrder},
        {{"3", "x", "9999", "10.0", "80.0", "20.0"}, "温度上限超出范围(-3276.8～3276.7)！"},
        {{"3", "x", "30.0", "10.0", "80.0", "-9999"}, "湿度下限超出范围(-3276.8～3276.7)！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row[0] + " " + c.row[2] + "/" + c.row[3] + " " + c.row[4] + "/" + c.row[5]);
        const NodeLimitsPlan plan = PlanNodeLimits(c.row);
        EXPECT_EQ(plan.message, c.message);
    }
    const NodeLimitsPlan plan = PlanNodeLimits({"12", "x", "30.5", "-10.0", "85.0", "15.5"});
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan.limits.id, 12);
    EXPECT_EQ(plan.limits.tempUp, 30.5f);
    EXPECT_EQ(plan.limits.tempLow, -10.0f);
    EXPECT_EQ(plan.limits.rhUp, 85.0f);
    EXPECT_EQ(plan.limits.rhLow, 15.5f);
}

AlarmBasicTexts basicTexts() {
    AlarmBasicTexts t;
    t.recordHours = "0";
    t.recordMinutes = "2";
    t.recordSeconds = "0";
    t.builtInSound = "Alarm1";
    return t;
}

TEST(AlarmBasic, ControlsStartFromTheSettings) {
    SysSettings s;
    s.AlarmRecordEnabled = 0;
    s.AlarmRecordInterval.hours = 1;
    s.AlarmRecordInterval.minutes = 30;
    s.AlarmRecordInterval.seconds = 15;
    s.AlarmSoundEnabled = 0;
    s.AlarmSoundSource = 1;
    s.AlarmSoundIndex = 3;
    s.ChosenSoundPath = "/srv/警报.wav";
    s.LiveAlarmEnabled = 1;
    const AlarmBasicTexts t = AlarmBasicTextsOf(s);
    EXPECT_TRUE(t.liveAlarms);
    EXPECT_FALSE(t.recordEnabled);
    EXPECT_EQ(t.recordHours, "1");
    EXPECT_EQ(t.recordMinutes, "30");
    EXPECT_EQ(t.recordSeconds, "15");
    EXPECT_FALSE(t.soundEnabled);
    EXPECT_EQ(t.soundSource, kSoundSourceFile);
    EXPECT_EQ(t.builtInSound, "Alarm4");
    EXPECT_EQ(t.chosenPath, "/srv/警报.wav");

    // A source or index the file should not hold: the built-in source, no list entry.
    s.AlarmSoundSource = 7;
    s.AlarmSoundIndex = 5;
    EXPECT_EQ(AlarmBasicTextsOf(s).soundSource, kSoundSourceBuiltIn);
    EXPECT_EQ(AlarmBasicTextsOf(s).builtInSound, "");
    s.AlarmSoundIndex = -1;
    EXPECT_EQ(AlarmBasicTextsOf(s).builtInSound, "");
}

TEST(AlarmBasic, BuiltInSoundsAreNamedAndFound) {
    for (int i = 0; i < kBuiltInSoundCount; ++i) {
        EXPECT_EQ(BuiltInSoundName(i), "Alarm" + std::to_string(i + 1));
        EXPECT_EQ(BuiltInSoundPath(i), "./AlarmSound/Alarm" + std::to_string(i + 1) + ".wav");
        EXPECT_EQ(BuiltInSoundIndex(BuiltInSoundName(i)), i);
    }
    EXPECT_EQ(BuiltInSoundIndex(" Alarm2 "), 1);
    for (const char* name : {"", "Alarm0", "Alarm6", "alarm1", "Alarm", "Alarm1.wav"})
        EXPECT_EQ(BuiltInSoundIndex(name), std::nullopt) << name;
}

TEST(AlarmBasic, SaveValuesFollowTheSourceAndTheList) {
    struct Case {
        const char* what;
        int source;
        const char* sound;
        const char* chosen;
        const char* minutes;
        AlarmSheetField bad;
        int index;
        const char* played;
    };
    const Case cases[] = {
        {"built-in Alarm3", 0, "Alarm3", "", "2", AlarmSheetField::None, 2,
         "./AlarmSound/Alarm3.wav"},
        {"chosen file", 1, "Alarm2", "/srv/a.wav", "2", AlarmSheetField::None, 1, "/srv/a.wav"},
        {"typed text while the list counts", 0, "Alarm9", "", "2", AlarmSheetField::BuiltInSound, 0,
         ""},
        {"typed text while a file plays keeps the stored index", 1, "xyz", "/srv/a.wav", "2",
         AlarmSheetField::None, 4, "/srv/a.wav"},
        {"interval not a number", 0, "Alarm1", "", "two", AlarmSheetField::RecordMinutes, 0, ""},
        {"interval past 32 bits", 0, "Alarm1", "", "4294967296", AlarmSheetField::RecordMinutes, 0,
         ""},
        {"path too long for sys.ini", 1, "Alarm1",
         "/x/"
         "12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0123.wav",
         "2", AlarmSheetField::ChosenPath, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlarmBasicTexts t = basicTexts();
        t.soundSource = c.source;
        t.builtInSound = c.sound;
        t.chosenPath = c.chosen;
        t.recordMinutes = c.minutes;
        const AlarmBasicParse p = ParseAlarmBasic(t, 4);
        EXPECT_EQ(p.badField, c.bad);
        EXPECT_EQ(p.message.empty(), c.bad == AlarmSheetField::None) << p.message;
        if (c.bad != AlarmSheetField::None)
            continue;
        EXPECT_EQ(p.values.soundSource, c.source);
        EXPECT_EQ(p.values.soundIndex, c.index);
        EXPECT_EQ(p.values.chosenPath, c.chosen);
        EXPECT_EQ(p.values.soundPath, c.played);
    }
}

TEST(AlarmBasic, SwitchesAndIntervalGoIntoTheValues) {
    AlarmBasicTexts t = basicTexts();
    t.recordEnabled = false;
    t.soundEnabled = false;
    t.liveAlarms = true;
    t.recordHours = " 1 ";
    t.recordMinutes = "+5";
    t.recordSeconds = "300";  // the file keeps what the 8-bit field keeps
    const AlarmBasicParse p = ParseAlarmBasic(t, 0);
    ASSERT_TRUE(p.ok()) << p.message;
    EXPECT_EQ(p.values.recordEnabled, 0);
    EXPECT_EQ(p.values.soundEnabled, 0);
    EXPECT_EQ(p.values.liveAlarms, 1);
    EXPECT_EQ(ParseAlarmBasic(basicTexts(), 0).values.liveAlarms, 0);
    EXPECT_EQ(p.values.recordHours, 1);
    EXPECT_EQ(p.values.recordMinutes, 5);
    EXPECT_EQ(p.values.recordSeconds, 300);
    t.recordHours = "1.5";
    EXPECT_EQ(ParseAlarmBasic(t, 0).message, kNotInteger);
}

TEST(AlarmBasic, ListeningPlaysWhatTheControlsName) {
    struct Case {
        int source;
        const char* sound;
        const char* chosen;
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {0, "Alarm5", "/srv/a.wav", "./AlarmSound/Alarm5.wav", ""},
        {1, "Alarm5", "/srv/a.wav", "/srv/a.wav", ""},
        {1, "Alarm5", "", "", "请先选择报警声音文件！"},
        {1, "Alarm5", "   ", "", "请先选择报警声音文件！"},
        {0, "铃声", "/srv/a.wav", "", "请在列表中选择自带报警声音（Alarm1～Alarm5）！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " " + c.sound + " " + c.chosen);
        AlarmBasicTexts t = basicTexts();
        t.soundSource = c.source;
        t.builtInSound = c.sound;
        t.chosenPath = c.chosen;
        const SoundChoice choice = SoundToPlay(t);
        EXPECT_EQ(choice.path, c.path);
        EXPECT_EQ(choice.message, c.message);
    }
}

TEST(AlarmBasic, ChosenPathsMustFitTheFileReadBack) {
    const std::string tooLong = "报警声音文件路径太长（最多99个字节），无法保存：";
    const std::string ascii99 = "/" + std::string(94, 'a') + ".wav";
    ASSERT_EQ(ascii99.size(), 99u);
    EXPECT_EQ(CheckChosenSoundPath(ascii99), "");
    EXPECT_EQ(CheckChosenSoundPath(ascii99 + "x"), tooLong + ascii99 + "x");
    // Chinese characters take two bytes each in the GBK file, three in memory.
    std::string chinese = "/";
    for (int i = 0; i < 47; ++i) chinese += "声";
    chinese += ".wav";  // 1 + 94 + 4 bytes in GBK
    EXPECT_EQ(CheckChosenSoundPath(chinese), "");
    EXPECT_EQ(CheckChosenSoundPath("/声" + chinese.substr(1)), tooLong + "/声" + chinese.substr(1));
    EXPECT_EQ(CheckChosenSoundPath("/tmp/🔔.wav"), "报警声音文件路径含有无法保存的字符：/tmp/🔔.wav");
    EXPECT_EQ(CheckChosenSoundPath(""), "");
}

TEST(SmsAlarm, PortListKeepsAStoredPortOutsideItsNames) {
    const std::vector<std::string> com = {"COM1", "COM2", "COM3", "COM4",
                                          "COM5", "COM6", "COM7", "COM8"};
    EXPECT_EQ(SmsPortChoices("COM2"), com);
    EXPECT_EQ(SmsPortChoices(""), com);
    std::vector<std::string> withUsb = com;
    withUsb.insert(withUsb.begin(), "/dev/ttyUSB0");
    EXPECT_EQ(SmsPortChoices("/dev/ttyUSB0"), withUsb);
    // The list is sorted as text, so COM10 stands between COM1 and COM2.
    std::vector<std::string> with10 = com;
    with10.insert(with10.begin() + 1, "COM10");
    EXPECT_EQ(SmsPortChoices("COM10"), with10);
}

TEST(SmsAlarm, ControlsStartFromTheSettingsAndParseBack) {
    SysSettings s;
    s.SmsEnabled = 0;
    s.PhoneEnabled[1] = 1;
    s.PhoneNumber[1] = "13800138000";
    s.PhoneNumber[4] = "+8613912345678";
    s.SendOnAlarmStart = 0;
    s.SendDuringAlarm = 1;
    s.SmsRepeatMinutes = 45;
    s.SmsRepeatCount = 7;
    s.SendOnAlarmEnd = 0;
    s.SmsPort = "/dev/ttyUSB1";
    s.SmsCentre = "+8613800100500";
    const SmsAlarmTexts t = SmsAlarmTextsOf(s);
    EXPECT_FALSE(t.enabled);
    EXPECT_EQ(t.phoneEnabled, (std::array<bool, kPhoneCount>{false, true, false, false, false}));
    EXPECT_EQ(t.phoneNumber[1], "13800138000");
    EXPECT_EQ(t.repeatMinutes, "45");
    EXPECT_EQ(t.repeatCount, "7");
    EXPECT_EQ(t.port, "/dev/ttyUSB1");

    const SmsAlarmParse p = ParseSmsAlarm(t, true);
    ASSERT_TRUE(p.ok()) << p.message;
    const SmsAlarmValues& v = p.values;
    EXPECT_EQ(v.enabled, 0);
    EXPECT_EQ(v.phoneEnabled, (std::array<int32_t, kPhoneCount>{0, 1, 0, 0, 0}));
    EXPECT_EQ(v.phoneNumber[4], "+8613912345678");
    EXPECT_EQ(v.sendOnStart, 0);
    EXPECT_EQ(v.sendDuring, 1);
    EXPECT_EQ(v.repeatMinutes, 45);
    EXPECT_EQ(v.repeatCount, 7);
    EXPECT_EQ(v.sendOnEnd, 0);
    EXPECT_EQ(v.port, "/dev/ttyUSB1");
    EXPECT_EQ(v.centre, "+8613800100500");
}

TEST(SmsAlarm, NumbersMustBeWholeAndAPortNamed) {
    struct Case {
        const char* minutes;
        const char* count;
        const char* port;
        bool withPort;
        AlarmSheetField bad;
        std::string message;
    };
    const Case cases[] = {
        {"30", "3", " COM3 ", true, AlarmSheetField::None, ""},
        {"-5", "0", "COM3", true, AlarmSheetField::None, ""},  // sizes are not checked
        {"half", "3", "COM3", true, AlarmSheetField::RepeatMinutes, kNotInteger},
        {"30", "3.5", "COM3", true, AlarmSheetField::RepeatCount, kNotInteger},
        {"30", "", "COM3", true, AlarmSheetField::RepeatCount, kNotInteger},
        {"30", "3", "  ", true, AlarmSheetField::SmsPort, "请选择短信通信端口！"},
        {"30", "3", "", false, AlarmSheetField::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.minutes) + "/" + c.count + "/" + c.port);
        SmsAlarmTexts t = SmsAlarmTextsOf(SysSettings{});
        t.repeatMinutes = c.minutes;
        t.repeatCount = c.count;
        t.port = c.port;
        const SmsAlarmParse p = ParseSmsAlarm(t, c.withPort);
        EXPECT_EQ(p.badField, c.bad);
        EXPECT_EQ(p.message, c.message);
    }
    SmsAlarmTexts t = SmsAlarmTextsOf(SysSettings{});
    t.port = " COM3 ";
    EXPECT_EQ(ParseSmsAlarm(t, true).values.port, "COM3");
}

}  // namespace
