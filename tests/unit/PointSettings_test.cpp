// The input check of the point settings dialog and the texts it starts from.
#include "settings/PointSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "link/Recorder.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

using namespace vth;

namespace {

PointSettingsTexts validTexts() {
    PointSettingsTexts t;
    t.name = "监测点3";
    t.id = "3";
    t.warnSwitch = "开";
    t.tempUp = "30";
    t.tempLow = "10";
    t.rhUp = "80";
    t.rhLow = "20";
    t.tempOffset = "0";
    t.rhOffset = "0";
    return t;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// A field the operator leaves alone must parse back to the very float of the record,
// or an untouched dialog would send limits to the node.
TEST(PointSettingsTexts, RecordValuesSurviveTheRoundTripExactly) {
    struct Row {
        float tempUp, tempLow, rhUp, rhLow, tempOffset, rhOffset;
    };
    const Row rows[] = {
        {25.3f, -40.1f, 99.9f, 0.1f, -1.7f, 2.3f},
        {3276.7f, -3276.8f, 3276.7f, -3276.8f, 3276.7f, -3276.8f},  // the ends a node holds
        {0.30000001f, 1e-7f, 0.1f, -0.0f, 1e-7f, -0.0f},
        {1234.5677f, 1234.4f, 33.333332f, 8.571428f, 3.5714285f, -9.090909f},
        {100.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Row& r : rows) {
        MonitorPoint p;
        p.Id = 200;
        p.Name = "冷库 \"B\"";
        p.WarnSwitch = 0;
        p.TempWarnUp = r.tempUp;
        p.TempWarnLow = r.tempLow;
        p.RHWarnUp = r.rhUp;
        p.RHWarnLow = r.rhLow;
        p.TempDValue = r.tempOffset;
        p.RHDValue = r.rhOffset;
        const PointSettingsValues start = PointSettingsFromRecord(p);
        const PointSettingsParse back = ParsePointSettings(FormatPointSettings(start));
        ASSERT_TRUE(back.ok()) << r.tempUp << ": " << back.message;
        EXPECT_EQ(back.values.name, p.Name);
        EXPECT_EQ(back.values.id, 200);
        EXPECT_EQ(back.values.warnSwitch, 0);
        EXPECT_TRUE(sameBits(back.values.tempUp, p.TempWarnUp)) << r.tempUp;
        EXPECT_TRUE(sameBits(back.values.tempLow, p.TempWarnLow)) << r.tempLow;
        EXPECT_TRUE(sameBits(back.values.rhUp, p.RHWarnUp)) << r.rhUp;
        EXPECT_TRUE(sameBits(back.values.rhLow, p.RHWarnLow)) << r.rhLow;
        EXPECT_TRUE(sameBits(back.values.tempOffset, p.TempDValue)) << r.tempOffset;
        EXPECT_TRUE(sameBits(back.values.rhOffset, p.RHDValue)) << r.rhOffset;
    }
}

TEST(PointSettingsTexts, ShowsPlainDecimalsAndTheSwitchEntry) {
    PointSettingsValues v;
    v.id = 17;
    v.warnSwitch = 1;
    v.tempUp = 25.3f;
    v.tempLow = -5.0f;
    v.rhUp = 100.0f;
    const PointSettingsTexts t = FormatPointSettings(v);
    EXPECT_EQ(t.id, "17");
    EXPECT_EQ(t.warnSwitch, "开");
    EXPECT_EQ(t.tempUp, "25.3");
    EXPECT_EQ(t.tempLow, "-5");
    EXPECT_EQ(t.rhUp, "100");
    v.warnSwitch = 0;
    EXPECT_EQ(FormatPointSettings(v).warnSwitch, "关");
    // A stored value that is no entry selects nothing.
    v.warnSwitch = 7;
    EXPECT_EQ(FormatPointSettings(v).warnSwitch, "");
}

TEST(PointSettingsInput, RefusesBadFieldsWithTheirMessage) {
    struct Case {
        PointSettingsField field;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {PointSettingsField::Name, "", "监测点名称不能为空！"},
        {PointSettingsField::Name, " \t ", "监测点名称不能为空！"},
        {PointSettingsField::Id, "0", kIdOutOfRangeText},
        {PointSettingsField::Id, "256", kIdOutOfRangeText},
        {PointSettingsField::Id, "-3", kIdOutOfRangeText},
        {PointSettingsField::Id, "abc", kNotAnIntegerText},
        {PointSettingsField::Id, "", kNotAnIntegerText},
        {PointSettingsField::Id, "12.5", kNotAnIntegerText},
        {PointSettingsField::Id, "3a", kNotAnIntegerText},
        {PointSettingsField::Id, "99999999999999999999", kNotAnIntegerText},
        {PointSettingsField::WarnSwitch, "", kSwitchNotChosenText},
        {PointSettingsField::WarnSwitch, "打开", kSwitchNotChosenText},
        {PointSettingsField::WarnSwitch, "1", kSwitchNotChosenText},
        {PointSettingsField::TempUp, "abc", kNotANumberText},
        {PointSettingsField::TempLow, "", kNotANumberText},
        {PointSettingsField::RHUp, "1,5", kNotANumberText},
        {PointSettingsField::RHLow, "25.3.1", kNotANumberText},
        {PointSettingsField::TempOffset, "nan", kNotANumberText},
        {PointSettingsField::RHOffset, "inf", kNotANumberText},
        {PointSettingsField::TempUp, "1e999", kNotANumberText},
        {PointSettingsField::TempUp, "0x10", kNotANumberText},
        {PointSettingsField::TempUp, "+-1", kNotANumberText},
        // 9999 is stored by the node as 16-bit tenths and read back as -3108.2.
        {PointSettingsField::TempUp, "9999", "温度上限超出范围(-3276.8～3276.7)！"},
        {PointSettingsField::TempLow, "-5000", "温度下限超出范围(-3276.8～3276.7)！"},
        {PointSettingsField::RHUp, "3276.8", "湿度上限超出范围(-3276.8～3276.7)！"},
        {PointSettingsField::RHLow, "-3277", "湿度下限超出范围(-3276.8～3276.7)！"},
        {PointSettingsField::TempOffset, "9999", "温度补差值超出范围(-3276.8～3276.7)！"},
        {PointSettingsField::RHOffset, "-5000", "湿度补差值超出范围(-3276.8～3276.7)！"},
        {PointSettingsField::TempOffset, "1e10", "温度补差值超出范围(-3276.8～3276.7)！"},
    };
    for (const Case& c : cases) {
        PointSettingsTexts t = validTexts();
        switch (c.field) {
            case PointSettingsField::Name: t.name = c.text; break;
            case PointSettingsField::Id: t.id = c.text; break;
            case PointSettingsField::WarnSwitch: t.warnSwitch = c.text; break;
            case PointSettingsField::TempUp: t.tempUp = c.text; break;
            case PointSettingsField::TempLow: t.tempLow = c.text; break;
            case PointSettingsField::RHUp: t.rhUp = c.text; break;
            case PointSettingsField::RHLow: t.rhLow = c.text; break;
            case PointSettingsField::TempOffset: t.tempOffset = c.text; break;
            case PointSettingsField::RHOffset: t.rhOffset = c.text; break;
            default: FAIL();
        }
        const PointSettingsParse r = ParsePointSettings(t);
        EXPECT_FALSE(r.ok()) << "'" << c.text << "'";
        EXPECT_EQ(r.badField, c.field) << "'" << c.text << "'";
        EXPECT_EQ(r.message, c.message) << "'" << c.text << "'";
    }
}

TEST(PointSettingsInput, AcceptsWhatOperatorsType) {
    PointSettingsTexts t = validTexts();
    t.name = " x";  // any text but blanks alone, kept as typed
    t.id = " +255 ";
    t.warnSwitch = " 关";
    t.tempUp = "+5";
    t.tempLow = "-10.5";
    t.rhUp = "5.5";
    t.rhLow = "5.";
    t.tempOffset = "1e1";
    t.rhOffset = " -.1 ";
    const PointSettingsParse r = ParsePointSettings(t);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.values.name, " x");
    EXPECT_EQ(r.values.id, 255);
    EXPECT_EQ(r.values.warnSwitch, 0);
    EXPECT_EQ(r.values.tempUp, 5.0f);
    EXPECT_EQ(r.values.tempLow, -10.5f);
    EXPECT_EQ(r.values.rhUp, 5.5f);
    EXPECT_EQ(r.values.rhLow, 5.0f);
    EXPECT_EQ(r.values.tempOffset, 10.0f);
    EXPECT_EQ(r.values.rhOffset, -0.1f);

    t.id = "1";
    t.warnSwitch = "开";
    const PointSettingsParse low = ParsePointSettings(t);
    ASSERT_TRUE(low.ok());
    EXPECT_EQ(low.values.id, 1);
    EXPECT_EQ(low.values.warnSwitch, 1);
}

// The check goes field by field in the dialog's order and stops at the first refusal.
TEST(PointSettingsInput, ReportsTheFirstBadFieldInDialogOrder) {
    PointSettingsTexts t = validTexts();
    t.id = "300";
    t.tempUp = "x";
    EXPECT_EQ(ParsePointSettings(t).badField, PointSettingsField::Id);
    t.id = "3";
    t.rhOffset = "y";
    EXPECT_EQ(ParsePointSettings(t).badField, PointSettingsField::TempUp);
    t.tempUp = "1";
    EXPECT_EQ(ParsePointSettings(t).badField, PointSettingsField::RHOffset);

    // A value out of range counts where its field stands; the limit pairs come last.
    t = validTexts();
    t.tempLow = "-5000";
    t.rhUp = "x";
    EXPECT_EQ(ParsePointSettings(t).badField, PointSettingsField::TempLow);
    t = validTexts();
    t.tempUp = "5";  // below the lower limit 10
    t.rhOffset = "9999";
    EXPECT_EQ(ParsePointSettings(t).badField, PointSettingsField::RHOffset);
    t.rhOffset = "0";
    EXPECT_EQ(ParsePointSettings(t).message, kLimitOrderText);
    // The name is the first field of all.
    t.name = "";
    t.id = "x";
    EXPECT_EQ(ParsePointSettings(t).badField, PointSettingsField::Name);
}

// Each upper limit must be above its lower one as the node will hold them, in tenths
// cut toward zero; the ends of the 16-bit range are values a node holds.
TEST(PointSettingsInput, LimitPairsMustRiseAsTheNodeHoldsThem) {
    const std::string orderText = "请输入正确的温湿度上下限值！\n下限值必须小于上限值！";
    struct Case {
        const char* what;
        const char* tempUp;
        const char* tempLow;
        const char* rhUp;
        const char* rhLow;
        PointSettingsField refused;  // None: accepted
    };
    const Case cases[] = {
        {"temperature upper below lower", "10", "30", "80", "20", PointSettingsField::TempUp},
        {"humidity upper below lower", "30", "10", "20", "80", PointSettingsField::RHUp},
        {"upper equal lower", "30", "10", "50", "50", PointSettingsField::RHUp},
        {"both held as 253", "25.39", "25.31", "80", "20", PointSettingsField::TempUp},
        {"both held as 0", "0.05", "-0.05", "80", "20", PointSettingsField::TempUp},
        {"two tenths apart", "25.5", "25.31", "80", "20", PointSettingsField::None},
        {"25.4 is held as 253 too", "25.4", "25.31", "80", "20", PointSettingsField::TempUp},
        {"the range's ends", "3276.7", "-3276.8", "3276.7", "-3276.8", PointSettingsField::None},
        {"held as the ends", "3276.79", "-3276.89", "80", "20", PointSettingsField::None},
    };
    for (const Case& c : cases) {
        PointSettingsTexts t = validTexts();
        t.tempUp = c.tempUp;
        t.tempLow = c.tempLow;
        t.rhUp = c.rhUp;
        t.rhLow = c.rhLow;
        const PointSettingsParse r = ParsePointSettings(t);
        EXPECT_EQ(r.badField, c.refused) << c.what;
        EXPECT_EQ(r.message, c.refused == PointSettingsField::None ? "" : orderText) << c.what;
    }
}

// The same checks on values, as ApplyPointSettings makes them.
TEST(PointSettingsCheck, RefusesValuesTheNodeOrTheTableCannotHold) {
    auto valid = [] { return ParsePointSettings(validTexts()).values; };
    ASSERT_TRUE(CheckPointSettings(valid()).ok());
    struct Case {
        const char* what;
        void (*change)(PointSettingsValues&);
        PointSettingsField field;
        const char* message;
    };
    const Case cases[] = {
        {"no name", [](PointSettingsValues& v) { v.name.clear(); }, PointSettingsField::Name,
         "监测点名称不能为空！"},
        {"ID 256", [](PointSettingsValues& v) { v.id = 256; }, PointSettingsField::Id,
         kIdOutOfRangeText},
        {"switch 2", [](PointSettingsValues& v) { v.warnSwitch = 2; }, PointSettingsField::WarnSwitch,
         kSwitchNotChosenText},
        {"upper 9999", [](PointSettingsValues& v) { v.tempUp = 9999.0f; }, PointSettingsField::TempUp,
         "温度上限超出范围(-3276.8～3276.7)！"},
        {"humidity offset NaN", [](PointSettingsValues& v) { v.rhOffset = std::nanf(""); },
         PointSettingsField::RHOffset, "湿度补差值超出范围(-3276.8～3276.7)！"},
        {"humidity upper equal lower", [](PointSettingsValues& v) { v.rhUp = v.rhLow; },
         PointSettingsField::RHUp, kLimitOrderText},
    };
    for (const Case& c : cases) {
        PointSettingsValues v = valid();
        c.change(v);
        const PointSettingsParse r = CheckPointSettings(v);
        EXPECT_EQ(r.badField, c.field) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
}

// No database in the working folder: a refusal that came any later would read
// "ID设置连接数据库错误!" instead.
TEST(PointSettingsApplyCheck, RefusesBeforeTheDatabaseOrTheLink) {
    test::TempDir dir(true);
    test::RecordingNotifier notifier;
    Recorder app(notifier);
    app.UserLevel() = 2;
    app.points()[0].Id = 1;
    app.points()[0].Name = "监测点1";
    const PointSettingsValues shown = PointSettingsFromRecord(app.points()[0]);

    PointSettingsValues v = shown;
    v.tempUp = 9999.0f;
    EXPECT_FALSE(ApplyPointSettings(app, 0, v));
    v = shown;
    v.name = "";
    EXPECT_FALSE(ApplyPointSettings(app, 0, v));
    v = shown;
    v.tempLow = v.tempUp;
    EXPECT_FALSE(ApplyPointSettings(app, 0, v));

    std::vector<std::string> texts;
    for (const auto& m : notifier.messages())
        texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"温度上限超出范围(-3276.8～3276.7)！",
                                               "监测点名称不能为空！", kLimitOrderText}));
    EXPECT_TRUE(app.link().queuedRequests().empty());

    // Values that pass go on to the database, which is not there.
    v = shown;
    v.tempUp = 3276.7f;
    EXPECT_FALSE(ApplyPointSettings(app, 0, v));
    EXPECT_EQ(notifier.messages().back().text, kPointDbOpenErrorText);
}
