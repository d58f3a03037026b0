#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "db/RowView.h"
#include "records/PointSnapshot.h"
#include "records/RecordRows.h"

namespace vth {

inline constexpr int kDataColumnCount = 7;
inline constexpr int kAlarmColumnCount = 8;
inline constexpr std::array<const char*, kDataColumnCount> kDataHeaders = {
    "编号", "监测设备ID", "监测设备名称", "日期", "时间", "温度值", "湿度值"};
inline constexpr std::array<const char*, kAlarmColumnCount> kAlarmHeaders = {
    "编号", "监测点名称", "日期", "时间", "事件", "温度值", "湿度值", "温/湿差值"};
// Percent of the list's width, set once.
inline constexpr std::array<int, kDataColumnCount> kDataColumnPercent = {9, 9, 30, 15, 15, 11, 11};
inline constexpr std::array<int, kAlarmColumnCount> kAlarmColumnPercent = {6,  16, 12, 12,
                                                                           18, 11, 11, 14};
// Columns the data list's edits may change.
inline constexpr int kTemperatureColumn = 5;
inline constexpr int kHumidityColumn = 6;

inline constexpr const char* kMainsRowName = "市电状态监测";
inline constexpr const char* kTempAlarmClearedEvent = "温度报警解除";
inline constexpr const char* kRHAlarmClearedEvent = "湿度报警解除";
inline constexpr const char* kNoValueText = "----";
// After the number of a data row entered by hand.
inline constexpr const char* kHandEntryMark = "*";

// What colours a cell's text: the list's default, or the limit judgement of its value.
enum class CellColour { Default, Inside, Over };
struct CellRgb {
    uint8_t r, g, b;
};
inline constexpr CellRgb kOverRgb{255, 0, 0};
inline constexpr CellRgb kInsideRgb{0, 255, 255};

// "%.1f" inside the ranges a node measures (-40..125 °C, 0..100 %RH), "----" outside.
std::string TemperatureCellText(float temperature);
std::string HumidityCellText(float humidity);
// "%.1f"
std::string OneDecimalText(double value);

// Result rows of the data query (ID, SaveTime, Temperature, RH, EntrySource) into list
// rows, with the limit flags of the row's point and the hand-entry flag. Columns are
// found by name at the first row.
class DataRowDecoder {
public:
    explicit DataRowDecoder(std::shared_ptr<const PointSnapshot> points);
    DataRecordRow operator()(const RowView& row);

private:
    std::shared_ptr<const PointSnapshot> m_points;
    int m_id = -1, m_time = -1, m_temp = -1, m_rh = -1, m_source = -1;
    bool m_resolved = false;
};

// Result rows of the alarm query (ID, SaveTime, Alarm_Event, Temperature, RH, D_Value).
// Values are shown, and judged, only for a point's events other than the two "cleared"
// events and the communication events of the live alarms; mains events (ID 0) show none.
class AlarmRowDecoder {
public:
    explicit AlarmRowDecoder(std::shared_ptr<const PointSnapshot> points);
    AlarmRecordRow operator()(const RowView& row);

private:
    std::shared_ptr<const PointSnapshot> m_points;
    int m_id = -1, m_time = -1, m_event = -1, m_temp = -1, m_rh = -1, m_dValue = -1;
    bool m_resolved = false;
};

// The text of a cell of list row `index`; the running number counts from 1.
std::string DataCellText(const DataRecordRow& row, std::size_t index, int column,
                         const PointSnapshot& points);
CellColour DataCellColour(const DataRecordRow& row, int column);
std::string AlarmCellText(const AlarmRecordRow& row, std::size_t index, int column,
                          const PointSnapshot& points);
CellColour AlarmCellColour(const AlarmRecordRow& row, int column);

}  // namespace vth
