#include "records/ManualEntry.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/DbValue.h"
#include "link/NodeValueRange.h"
#include "link/Recorder.h"

namespace vth {

namespace {

std::string_view numberBody(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
    // from_chars takes no leading '+', which operators type.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    return s;
}

std::optional<double> parseNumber(std::string_view text) {
    const std::string_view s = numberBody(text);
    double v = 0.0;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> parseInteger(std::string_view text) {
    const std::string_view s = numberBody(text);
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

template <typename Values>
EntryCheck<Values> refusal(EntryCheck<Values> r, EntryField field, std::string message) {
    r.badField = field;
    r.message = std::move(message);
    return r;
}

// Values a node could have reported; anything else is a typing slip, not a reading.
std::optional<std::string> outOfRange(double value, const char* label) {
    if (fitsNodeValue(static_cast<float>(value)))
        return std::nullopt;
    return std::string(label) + "超出范围(-3276.8～3276.7)！";
}

bool validPointId(int id) {
    return id >= 1 && id <= kEntryPointCount;
}

template <typename Values>
struct NumberField {
    EntryField field;
    const char* label;
    double Values::*value;
};

constexpr NumberField<SingleEntry> kSingleNumbers[] = {
    {EntryField::Temperature, "温度", &SingleEntry::temperature},
    {EntryField::Humidity, "湿度", &SingleEntry::humidity},
};

constexpr NumberField<SeriesEntry> kSeriesNumbers[] = {
    {EntryField::BaseTemperature, "温度", &SeriesEntry::temperature},
    {EntryField::BaseHumidity, "湿度", &SeriesEntry::humidity},
    {EntryField::TempVariation, "温度上下波动范围", &SeriesEntry::tempVariation},
    {EntryField::RHVariation, "湿度上下波动范围", &SeriesEntry::rhVariation},
};

AddResult store(Recorder& app, std::vector<ManualSample> samples,
                const std::vector<AuditEntry>& audit, std::time_t now) {
    DbSession s;
    if (!s.ok())
        return {AddOutcome::NoDatabase, {}};
    if (!WriteManualSamples(s.db(), samples, audit, now)) {
        s.end();
        app.notifier().showMessage(kSampleWriteErrorText);
        return {AddOutcome::WriteFailed, {}};
    }
    return {AddOutcome::Added, std::move(samples)};
}

}  // namespace

EntryCheck<SingleEntry> ParseSingleEntry(const SingleEntryInput& in, std::time_t now) {
    EntryCheck<SingleEntry> r;
    r.values.pointId = in.pointEntry;
    r.values.time = in.time;
    const std::pair<EntryField, const std::string*> texts[] = {
        {EntryField::Temperature, &in.temperature}, {EntryField::Humidity, &in.humidity}};
    for (const auto& [field, text] : texts) {
        const auto v = parseNumber(*text);
        if (!v)
            return refusal(r, field, kEntryNotANumberText);
        (field == EntryField::Temperature ? r.values.temperature : r.values.humidity) = *v;
    }
    return CheckSingleEntry(r.values, now);
}

EntryCheck<SingleEntry> CheckSingleEntry(const SingleEntry& e, std::time_t now) {
    EntryCheck<SingleEntry> r;
    r.values = e;
    if (e.time > now)
        return refusal(r, EntryField::Time, kSingleTimeInFutureText);
    if (!validPointId(e.pointId))
        return refusal(r, EntryField::Point, kNoPointChosenText);
    for (const auto& n : kSingleNumbers)
        if (auto text = outOfRange(e.*n.value, n.label))
            return refusal(r, n.field, *text);
    return r;
}

EntryCheck<SeriesEntry> ParseSeriesEntry(const SeriesEntryInput& in, std::time_t now) {
    EntryCheck<SeriesEntry> r;
    r.values.pointId = in.pointEntry;
    r.values.start = in.start;
    r.values.end = in.end;
    const auto interval = parseInteger(in.interval);
    if (!interval)
        return refusal(r, EntryField::Interval, kEntryNotAnIntegerText);
    r.values.intervalMinutes = *interval;
    const std::string* texts[] = {&in.temperature, &in.humidity, &in.tempVariation,
                                  &in.rhVariation};
    for (std::size_t i = 0; i < std::size(kSeriesNumbers); ++i) {
        const auto v = parseNumber(*texts[i]);
        if (!v)
            return refusal(r, kSeriesNumbers[i].field, kEntryNotANumberText);
        r.values.*kSeriesNumbers[i].value = *v;
    }
    return CheckSeriesEntry(r.values, now);
}

EntryCheck<SeriesEntry> CheckSeriesEntry(const SeriesEntry& e, std::time_t now) {
    EntryCheck<SeriesEntry> r;
    r.values = e;
    if (!validPointId(e.pointId))
        return refusal(r, EntryField::Point, kNoPointChosenText);
    if (e.start >= e.end)
        return refusal(r, EntryField::SeriesStart, kSeriesOrderText);
    if (e.end > now)
        return refusal(r, EntryField::SeriesEnd, kSeriesEndInFutureText);
    if (e.intervalMinutes < 1)
        return refusal(r, EntryField::Interval, kIntervalText);
    if (SeriesSampleCount(e.start, e.end, e.intervalMinutes) > kMaxSeriesSamples)
        return refusal(r, EntryField::Interval, kTooManySamplesText);
    for (const auto& n : kSeriesNumbers)
        if (auto text = outOfRange(e.*n.value, n.label))
            return refusal(r, n.field, *text);
    if (e.tempVariation < 0.0)
        return refusal(r, EntryField::TempVariation, kNegativeVariationText);
    if (e.rhVariation < 0.0)
        return refusal(r, EntryField::RHVariation, kNegativeVariationText);
    return r;
}

std::time_t SkipMidnight(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0 ? t + 1 : t;
}

int64_t SeriesSampleCount(std::time_t start, std::time_t end, int intervalMinutes) {
    if (intervalMinutes < 1)
        return 0;
    const int64_t minutes = (static_cast<int64_t>(end) - static_cast<int64_t>(start)) / 60;
    return minutes / intervalMinutes + 1;
}

int VariationTenths(double variation) {
    return static_cast<int>(variation * 10.0);
}

double VariedValue(double base, int tenths, int r) {
    if (tenths == 0)
        return base;
    return base + static_cast<double>(r % (2 * tenths) - tenths) / 10.0;
}

RandomInts SeededRandom(uint32_t seed) {
    return [gen = std::mt19937(seed),
            dist = std::uniform_int_distribution<int>(0, 32767)]() mutable { return dist(gen); };
}

ManualSample MakeManualSample(const MonitorPoint& point, int pointId, std::time_t time,
                              double temperature, double humidity) {
    ManualSample s;
    s.pointId = pointId;
    s.saveTime = SaveTimeText(time);
    s.temperature = OneDecimal(temperature);
    s.humidity = OneDecimal(humidity);
    // Judged as stored, so the event agrees with the colours the list gives the row.
    s.alarm =
        MakeAlarmEvent(point, static_cast<float>(s.temperature), static_cast<float>(s.humidity));
    return s;
}

ManualSample MakeSingleSample(const SingleEntry& e, const MonitorPoint& point) {
    return MakeManualSample(point, e.pointId, SkipMidnight(e.time), e.temperature, e.humidity);
}

std::vector<ManualSample> MakeSeriesSamples(const SeriesEntry& e, const MonitorPoint& point,
                                            const RandomInts& random) {
    const int64_t count = SeriesSampleCount(e.start, e.end, e.intervalMinutes);
    const int vT = VariationTenths(e.tempVariation);
    const int vH = VariationTenths(e.rhVariation);
    const std::time_t step = static_cast<std::time_t>(e.intervalMinutes) * 60;
    std::vector<ManualSample> samples;
    samples.reserve(static_cast<std::size_t>(count));
    std::time_t t = SkipMidnight(e.start);
    for (int64_t i = 0; i < count; ++i, t += step) {
        const double temperature = VariedValue(e.temperature, vT, random());
        const double humidity = VariedValue(e.humidity, vH, random());
        samples.push_back(MakeManualSample(point, e.pointId, t, temperature, humidity));
    }
    return samples;
}

std::string ValuePairText(double temperature, double humidity) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.1f/%.1f", temperature, humidity);
    return buf;
}

bool WriteManualSamples(CAdoConnection& db, const std::vector<ManualSample>& samples,
                        const std::vector<AuditEntry>& audit, std::time_t now) {
    if (db.Execute(sql::kBegin).isNull())
        return false;
    auto inserted = [&db](const char* statement, const std::vector<DbValue>& values) {
        const Recordset r = db.Execute(statement, values);
        return !r.isNull() && r.recordsAffected() == 1;
    };
    bool ok = true;
    for (const ManualSample& s : samples) {
        const int64_t id = s.pointId;
        ok = inserted(sql::kInsertTHDataByHand, {id, s.saveTime, s.temperature, s.humidity,
                                                 std::string(sql::kHandEntryMarker)});
        if (ok && s.alarm)
            ok = inserted(sql::kInsertAlarmData, {id, s.saveTime, s.alarm->event, s.temperature,
                                                  s.humidity, s.alarm->deviation});
        if (!ok)
            break;
    }
    for (std::size_t i = 0; ok && i < audit.size(); ++i) ok = AppendAudit(db, audit[i], now);
    if (ok && !db.Execute(sql::kCommit).isNull())
        return true;
    db.Execute(sql::kRollback);
    return false;
}

AddResult AddSingleSample(Recorder& app, const SingleEntry& entry, std::time_t now) {
    if (const auto check = CheckSingleEntry(entry, now); !check.ok()) {
        app.notifier().showMessage(check.message);
        return {};
    }
    const MonitorPoint& point = app.points()[static_cast<std::size_t>(entry.pointId - 1)];
    ManualSample sample = MakeSingleSample(entry, point);

    AuditEntry added;
    added.userLevel = app.UserLevel();
    added.action = audit::kAddRecord;
    added.pointId = sample.pointId;
    added.saveTime = sample.saveTime;
    added.newValue = ValuePairText(sample.temperature, sample.humidity);
    added.rowCount = 1;
    std::vector<AuditEntry> rows{added};
    if (sample.alarm) {
        AuditEntry alarm = added;
        alarm.action = audit::kAddAlarm;
        alarm.newValue = sample.alarm->event + " " + sample.alarm->deviation;
        rows.push_back(alarm);
    }
    return store(app, {std::move(sample)}, rows, now);
}

AddResult AddSampleSeries(Recorder& app, const SeriesEntry& entry, const RandomInts& random,
                          std::time_t now) {
    if (const auto check = CheckSeriesEntry(entry, now); !check.ok()) {
        app.notifier().showMessage(check.message);
        return {};
    }
    const MonitorPoint& point = app.points()[static_cast<std::size_t>(entry.pointId - 1)];
    std::vector<ManualSample> samples = MakeSeriesSamples(entry, point, random);

    AuditEntry added;
    added.userLevel = app.UserLevel();
    added.action = audit::kAddSeries;
    added.pointId = entry.pointId;
    added.saveTime = samples.front().saveTime + " ~ " + samples.back().saveTime;
    added.newValue = ValuePairText(entry.temperature, entry.humidity);
    added.rowCount = static_cast<int64_t>(samples.size());
    return store(app, std::move(samples), {added}, now);
}

const char* MainsEventText(MainsEvent event) {
    return event == MainsEvent::PowerFailed ? "市电断电报警" : "市电恢复正常";
}

AddOutcome AddMainsEvent(Recorder& app, MainsEvent event, std::time_t time, std::time_t now) {
    AuditEntry entry;
    entry.userLevel = app.UserLevel();
    entry.action = audit::kMainsEvent;
    entry.pointId = 0;
    entry.saveTime = SaveTimeText(time);
    entry.newValue = MainsEventText(event);
    entry.rowCount = 1;

    DbSession s;
    if (!s.ok())
        return AddOutcome::NoDatabase;
    CAdoConnection& db = s.db();
    bool ok = !db.Execute(sql::kBegin).isNull();
    if (ok) {
        const Recordset r = db.Execute(sql::kInsertMainsEvent, {entry.saveTime, entry.newValue});
        ok = !r.isNull() && r.recordsAffected() == 1 && AppendAudit(db, entry, now) &&
             !db.Execute(sql::kCommit).isNull();
        if (!ok)
            db.Execute(sql::kRollback);
    }
    if (!ok) {
        s.end();
        app.notifier().showMessage(kMainsWriteErrorText);
        return AddOutcome::WriteFailed;
    }
    return AddOutcome::Added;
}

}  // namespace vth
