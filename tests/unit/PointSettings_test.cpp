// The input check of the point settings dialog and the texts it starts from.
#include "settings/PointSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
    const float tricky[] = {25.3f, -40.1f, 0.1f, 99.9f, 3276.7f, 1e-7f, 123456.79f, 100.0f,
                            -0.0f, 16777217.0f, 0.30000001f};
    for (float f : tricky) {
        MonitorPoint p;
        p.Id = 200;
        p.Name = "冷库 \"B\"";
        p.WarnSwitch = 0;
        p.TempWarnUp = f;
        p.TempWarnLow = -f;
        p.RHWarnUp = f / 3.0f;
        p.RHWarnLow = f * 0.7f;
        p.TempDValue = f / 7.0f;
        p.RHDValue = -f / 11.0f;
        const PointSettingsValues start = PointSettingsFromRecord(p);
        const PointSettingsParse back = ParsePointSettings(FormatPointSettings(start));
        ASSERT_TRUE(back.ok()) << f << ": " << back.message;
        EXPECT_EQ(back.values.name, p.Name);
        EXPECT_EQ(back.values.id, 200);
        EXPECT_EQ(back.values.warnSwitch, 0);
        EXPECT_TRUE(sameBits(back.values.tempUp, p.TempWarnUp)) << f;
        EXPECT_TRUE(sameBits(back.values.tempLow, p.TempWarnLow)) << f;
        EXPECT_TRUE(sameBits(back.values.rhUp, p.RHWarnUp)) << f;
        EXPECT_TRUE(sameBits(back.values.rhLow, p.RHWarnLow)) << f;
        EXPECT_TRUE(sameBits(back.values.tempOffset, p.TempDValue)) << f;
        EXPECT_TRUE(sameBits(back.values.rhOffset, p.RHDValue)) << f;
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
    };
    for (const Case& c : cases) {
        PointSettingsTexts t = validTexts();
        switch (c.field) {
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
    t.name = "";  // a name is any text, also none
    t.id = " +255 ";
    t.warnSwitch = " 关";
    t.tempUp = "+5";
    t.tempLow = "-10.5";
    t.rhUp = ".5";
    t.rhLow = "5.";
    t.tempOffset = "1e1";
    t.rhOffset = " -0.1 ";
    const PointSettingsParse r = ParsePointSettings(t);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.values.name, "");
    EXPECT_EQ(r.values.id, 255);
    EXPECT_EQ(r.values.warnSwitch, 0);
    EXPECT_EQ(r.values.tempUp, 5.0f);
    EXPECT_EQ(r.values.tempLow, -10.5f);
    EXPECT_EQ(r.values.rhUp, 0.5f);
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
}
