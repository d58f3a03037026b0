#pragma once

#include <string>

#include "link/PointTable.h"

namespace vth {

class Recorder;

// What the point settings dialog edits, as values.
struct PointSettingsValues {
    std::string name;
    int id = 0;
    int warnSwitch = 0;  // 0 = "关", 1 = "开"
    float tempUp = 0.0f;
    float tempLow = 0.0f;
    float rhUp = 0.0f;
    float rhLow = 0.0f;
    float tempOffset = 0.0f;
    float rhOffset = 0.0f;
};

// The same fields as the operator sees and types them.
struct PointSettingsTexts {
    std::string name;
    std::string id;
    std::string warnSwitch;  // the combo box text
    std::string tempUp;
    std::string tempLow;
    std::string rhUp;
    std::string rhLow;
    std::string tempOffset;
    std::string rhOffset;
};

enum class PointSettingsField {
    None,
    Name,
    Id,
    WarnSwitch,
    TempUp,
    TempLow,
    RHUp,
    RHLow,
    TempOffset,
    RHOffset
};

// A refused input: which field, and the text the operator is shown.
struct PointSettingsParse {
    PointSettingsValues values;
    PointSettingsField badField = PointSettingsField::None;
    std::string message;

    bool ok() const { return badField == PointSettingsField::None; }
};

inline constexpr int kMinPointId = 1;
inline constexpr int kMaxPointId = 255;
inline constexpr const char* kSwitchOffText = "关";
inline constexpr const char* kSwitchOnText = "开";

inline constexpr const char* kNotAnIntegerText = "请输入一个整数。";
inline constexpr const char* kIdOutOfRangeText = "请输入一个介于 1 和 255 之间的整数。";
inline constexpr const char* kNotANumberText = "请输入一个数字。";
inline constexpr const char* kSwitchNotChosenText = "请在报警开关中选择“关”或“开”。";
inline constexpr const char* kEmptyNameText = "监测点名称不能为空！";
inline constexpr const char* kLimitOrderText = "请输入正确的温湿度上下限值！\n下限值必须小于上限值！";

inline constexpr const char* kPointDbOpenErrorText = "ID设置连接数据库错误!";
inline constexpr const char* kNameAndIdTogetherText = "请先修改监测点ID再修改监测点名称";
inline constexpr const char* kPointDbWriteErrorText = "ID设置写入数据库错误";

PointSettingsValues PointSettingsFromRecord(const MonitorPoint& point);

// Floats are written in their shortest exact form, so a field the operator leaves alone
// parses back to the very same float and sends nothing.
PointSettingsTexts FormatPointSettings(const PointSettingsValues& values);

// "温度上限超出范围(-3276.8～3276.7)！" and the like for the six number fields; "" for others.
std::string OutOfRangeText(PointSettingsField field);

// The input check of the dialog, field by field in the dialog's order, then the limit
// pairs; the first refusal ends it. A name of blanks only counts as empty.
PointSettingsParse ParsePointSettings(const PointSettingsTexts& texts);

// The same checks on values: a name, numbers a node can hold as 16-bit tenths, each upper
// limit above its lower one as the node will hold them.
PointSettingsParse CheckPointSettings(const PointSettingsValues& values);

// OK of the point settings dialog for the point at `pointIndex`: under one DbLock
// sequence stores a changed name and alarm switch and queues a node command for each
// changed node setting, addressed to the record's current ID. Values CheckPointSettings
// refuses are refused with its message before the database is touched. Shows its failure
// messages after releasing the database. True when the dialog may close.
bool ApplyPointSettings(Recorder& app, int pointIndex, const PointSettingsValues& values);

}  // namespace vth
