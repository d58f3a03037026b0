#include "records/RecordFormat.h"

#include <cstdio>

#include "alarm/AlarmTexts.h"
#include "db/DbStatements.h"

namespace vth {

namespace {

std::string numberText(long long n) {
    return std::to_string(n);
}

CellColour judged(uint8_t flags, uint8_t over) {
    return (flags & over) ? CellColour::Over : CellColour::Inside;
}

RecordTime timeOf(const RowView& row, int column) {
    return ParseSaveTime(row.text(column)).value_or(RecordTime{});
}

std::string timeCell(const RecordTime& t, bool date) {
    if (!t.valid())
        return {};
    return date ? DateText(t) : TimeText(t);
}

}  // namespace

std::string OneDecimalText(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return buf;
}

std::string TemperatureCellText(float temperature) {
    if (temperature >= -40.0f && temperature <= 125.0f)
        return OneDecimalText(temperature);
    return kNoValueText;
}

std::string HumidityCellText(float humidity) {
    if (humidity >= 0.0f && humidity <= 100.0f)
        return OneDecimalText(humidity);
    return kNoValueText;
}

DataRowDecoder::DataRowDecoder(std::shared_ptr<const PointSnapshot> points)
    : m_points(std::move(points)) {}

DataRecordRow DataRowDecoder::operator()(const RowView& row) {
    if (!m_resolved) {
        m_id = row.indexOf("ID");
        m_time = row.indexOf("SaveTime");
        m_temp = row.indexOf("Temperature");
        m_rh = row.indexOf("RH");
        m_source = row.indexOf("EntrySource");
        m_resolved = true;
    }
    DataRecordRow r;
    r.id = static_cast<int32_t>(m_id < 0 ? 0 : row.integer(m_id));
    r.time = m_time < 0 ? RecordTime{} : timeOf(row, m_time);
    r.temperature = static_cast<float>(m_temp < 0 ? 0.0 : row.number(m_temp));
    r.rh = static_cast<float>(m_rh < 0 ? 0.0 : row.number(m_rh));
    r.flags = m_points->overFlags(r.id, r.temperature, r.rh);
    if (m_source >= 0 && row.text(m_source) == sql::kHandEntryMarker)
        r.flags |= kHandEntry;
    return r;
}

AlarmRowDecoder::AlarmRowDecoder(std::shared_ptr<const PointSnapshot> points)
    : m_points(std::move(points)) {}

AlarmRecordRow AlarmRowDecoder::operator()(const RowView& row) {
    if (!m_resolved) {
        m_id = row.indexOf("ID");
        m_time = row.indexOf("SaveTime");
        m_event = row.indexOf("Alarm_Event");
        m_temp = row.indexOf("Temperature");
        m_rh = row.indexOf("RH");
        m_dValue = row.indexOf("D_Value");
        m_resolved = true;
    }
    AlarmRecordRow r;
    r.id = static_cast<int32_t>(m_id < 0 ? 0 : row.integer(m_id));
    r.time = m_time < 0 ? RecordTime{} : timeOf(row, m_time);
    if (m_event >= 0)
        r.event = std::string(row.text(m_event));
    r.temperature = static_cast<float>(m_temp < 0 ? 0.0 : row.number(m_temp));
    r.rh = static_cast<float>(m_rh < 0 ? 0.0 : row.number(m_rh));
    if (m_dValue >= 0)
        r.dValue = std::string(row.text(m_dValue));
    // Ends and communication events carry no reading of their own.
    if (r.id != 0 && r.event != kTempAlarmClearedEvent && r.event != kRHAlarmClearedEvent &&
        r.event != kCommFaultText && r.event != kCommRestoredText)
        r.flags = static_cast<uint8_t>(kShowValues |
                                       m_points->overFlags(r.id, r.temperature, r.rh));
    return r;
}

std::string DataCellText(const DataRecordRow& row, std::size_t index, int column,
                         const PointSnapshot& points) {
    switch (column) {
        case 0:
            return numberText(static_cast<long long>(index) + 1) +
                   (row.flags & kHandEntry ? kHandEntryMark : "");
        case 1:
            return numberText(row.id);
        case 2:
            return points.name(row.id);
        case 3:
            return timeCell(row.time, true);
        case 4:
            return timeCell(row.time, false);
        case kTemperatureColumn:
            return TemperatureCellText(row.temperature);
        case kHumidityColumn:
            return HumidityCellText(row.rh);
        default:
            return {};
    }
}

CellColour DataCellColour(const DataRecordRow& row, int column) {
    if (column == kTemperatureColumn)
        return judged(row.flags, kTempOver);
    if (column == kHumidityColumn)
        return judged(row.flags, kRHOver);
    return CellColour::Default;
}

std::string AlarmCellText(const AlarmRecordRow& row, std::size_t index, int column,
                          const PointSnapshot& points) {
    const bool values = row.flags & kShowValues;
    switch (column) {
        case 0:
            return numberText(static_cast<long long>(index) + 1);
        case 1:
            return row.id == 0 ? std::string(kMainsRowName) : points.name(row.id);
        case 2:
            return timeCell(row.time, true);
        case 3:
            return timeCell(row.time, false);
        case 4:
            return row.event;
        case 5:
            return values ? OneDecimalText(row.temperature) : std::string();
        case 6:
            return values ? OneDecimalText(row.rh) : std::string();
        case 7:
            return values ? row.dValue : std::string();
        default:
            return {};
    }
}

CellColour AlarmCellColour(const AlarmRecordRow& row, int column) {
    if (!(row.flags & kShowValues) || (column != 5 && column != 6))
        return CellColour::Default;
    return judged(row.flags, column == 5 ? kTempOver : kRHOver);
}

}  // namespace vth
