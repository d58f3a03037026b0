#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alarm/AlarmEvent.h"
#include "audit/AuditLog.h"
#include "db/CAdoConnection.h"
#include "link/PointTable.h"

namespace vth {

class Recorder;

inline constexpr const char* kSingleTimeInFutureText =
    "请选择正确的时间!\r\n补数据时间不能大于当前时间!";
inline constexpr const char* kNoPointChosenText = "请选择监测点！";
inline constexpr const char* kSeriesOrderText = "请选择正确的时间!\r\n开始时间必须在结束时间之前!";
inline constexpr const char* kSeriesEndInFutureText =
    "请选择正确的时间!\r\n结束时间不能大于当前时间!";
inline constexpr const char* kSampleWriteErrorText = "写入实时温湿度数据时错误";
inline constexpr const char* kMainsWriteErrorText = "写入报警记录时错误！";
// A series that would divide by zero, never end, or fill the disk.
inline constexpr const char* kIntervalText = "请输入正确的数据间隔!\r\n数据间隔必须大于0分钟!";
inline constexpr const char* kTooManySamplesText =
    "添加的数据过多!\r\n一次最多添加100000条数据,请缩短时间段或加大数据间隔!";
inline constexpr const char* kNegativeVariationText =
    "请输入正确的上下波动范围!\r\n上下波动范围不能小于0!";
// The framework's texts for a number field that holds no number.
inline constexpr const char* kEntryNotANumberText = "请输入一个数字。";
inline constexpr const char* kEntryNotAnIntegerText = "请输入一个整数。";

inline constexpr const char* kPointPromptText = "请选择监测点";
inline constexpr int kEntryPointCount = 50;  // the selectors offer points 1..50
inline constexpr int64_t kMaxSeriesSamples = 100000;
inline constexpr int kDefaultIntervalMinutes = 30;

enum class EntryField {
    None,
    Point,
    Time,
    Temperature,
    Humidity,
    SeriesStart,
    SeriesEnd,
    Interval,
    BaseTemperature,
    BaseHumidity,
    TempVariation,
    RHVariation,
};

// The controls of the single add as read: the selector entry (0 is the prompt), the
// picked local time and the two edits' texts.
struct SingleEntryInput {
    int pointEntry = 0;
    std::time_t time = 0;
    std::string temperature;
    std::string humidity;
};

struct SingleEntry {
    int pointId = 0;
    std::time_t time = 0;
    double temperature = 0.0;
    double humidity = 0.0;
};

struct SeriesEntryInput {
    int pointEntry = 0;
    std::time_t start = 0;
    std::time_t end = 0;
    std::string interval;  // minutes
    std::string temperature;
    std::string humidity;
    std::string tempVariation;
    std::string rhVariation;
};

struct SeriesEntry {
    int pointId = 0;
    std::time_t start = 0;
    std::time_t end = 0;
    int intervalMinutes = kDefaultIntervalMinutes;
    double temperature = 0.0;
    double humidity = 0.0;
    double tempVariation = 0.0;
    double rhVariation = 0.0;
};

// An input check: the values, or the field refused and the text the operator is shown.
template <typename Values>
struct EntryCheck {
    Values values;
    EntryField badField = EntryField::None;
    std::string message;

    bool ok() const { return badField == EntryField::None; }
};

// Number fields first, in dialog order, then the checks on values below.
EntryCheck<SingleEntry> ParseSingleEntry(const SingleEntryInput& input, std::time_t now);
EntryCheck<SeriesEntry> ParseSeriesEntry(const SeriesEntryInput& input, std::time_t now);
// A time not after now, a point of 1..50, values a node could report.
EntryCheck<SingleEntry> CheckSingleEntry(const SingleEntry& entry, std::time_t now);
// A point, start before end, end not after now, an interval of at least a minute, at
// most kMaxSeriesSamples samples, variations not below 0.
EntryCheck<SeriesEntry> CheckSeriesEntry(const SeriesEntry& entry, std::time_t now);

// A sample at 00:00:00 is stored one second later.
std::time_t SkipMidnight(std::time_t t);
// (whole minutes from start to end) / interval + 1; 0 for an interval below 1.
int64_t SeriesSampleCount(std::time_t start, std::time_t end, int intervalMinutes);
// The variation in tenths, cut toward zero: 0.05 counts as 0.
int VariationTenths(double variation);
// base + ((r mod 2·tenths) − tenths) / 10, or base for tenths 0: from base − variation
// to base + variation − 0.1.
double VariedValue(double base, int tenths, int r);

// Uniformly spread integers from 0 to 32767.
using RandomInts = std::function<int()>;
RandomInts SeededRandom(uint32_t seed);

// One sample as stored: values with one decimal and the alarm event they give, if any.
struct ManualSample {
    int pointId = 0;
    std::string saveTime;
    double temperature = 0.0;
    double humidity = 0.0;
    std::optional<AlarmEvent> alarm;
};

ManualSample MakeManualSample(const MonitorPoint& point, int pointId, std::time_t time,
                              double temperature, double humidity);
ManualSample MakeSingleSample(const SingleEntry& entry, const MonitorPoint& point);
// Two random numbers per sample, the first for the temperature.
std::vector<ManualSample> MakeSeriesSamples(const SeriesEntry& entry, const MonitorPoint& point,
                                            const RandomInts& random);

// "25.3/60.1"
std::string ValuePairText(double temperature, double humidity);

// The samples, marked as entered by hand, their alarm events and the audit rows as one
// transaction on a connection whose session the caller holds. False, with nothing
// written, when any statement fails.
bool WriteManualSamples(CAdoConnection& db, const std::vector<ManualSample>& samples,
                        const std::vector<AuditEntry>& audit, std::time_t now);

enum class AddOutcome { Added, Refused, NoDatabase, WriteFailed };

struct AddResult {
    AddOutcome outcome = AddOutcome::Refused;
    std::vector<ManualSample> samples;  // what was stored; empty unless Added
};

// The add buttons of the manual entry dialog. Each checks the values again (message on
// refusal), writes in one session and shows kSampleWriteErrorText after the session when
// the write failed. A missing database shows nothing.
AddResult AddSingleSample(Recorder& app, const SingleEntry& entry, std::time_t now);
AddResult AddSampleSeries(Recorder& app, const SeriesEntry& entry, const RandomInts& random,
                          std::time_t now);

// Mains-power events are stored with point ID 0.
enum class MainsEvent { PowerFailed = 0, PowerRestored = 1 };
const char* MainsEventText(MainsEvent event);

// One mains event at `time` with its audit row; kMainsWriteErrorText after the session
// when the write failed, nothing when there is no database.
AddOutcome AddMainsEvent(Recorder& app, MainsEvent event, std::time_t time, std::time_t now);

// A mains event as stored, for the page that opened the dialog.
struct AddedMainsEvent {
    std::string saveTime;
    std::string event;
};

}  // namespace vth
