#include "records/SampleImport.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/DbValue.h"
#include "records/RecordTime.h"

namespace vth {

namespace {

constexpr int kIdCell = 1;
constexpr int kDateCell = 3;
constexpr int kTimeCell = 4;
constexpr int kTemperatureCell = 5;
constexpr int kHumidityCell = 6;
constexpr int kMaxPointId = 255;
// How often the stored count is handed to the progress bar.
constexpr std::size_t kProgressStep = 256;

std::string_view trimmed(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// The whole cell as one finite number, in the C locale's form.
std::optional<double> numberIn(std::string_view cell) {
    const std::string_view s = trimmed(cell);
    if (s.empty())
        return std::nullopt;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A sheet may hold the ID as a number cell ("3" or "3.0").
std::optional<int> pointIdIn(std::string_view cell) {
    const auto v = numberIn(cell);
    if (!v || *v != std::floor(*v) || *v < 1 || *v > kMaxPointId)
        return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<std::string> saveTimeIn(std::string_view dateCell, std::string_view timeCell) {
    std::string text(trimmed(dateCell));
    text += ' ';
    text += trimmed(timeCell);
    const auto t = ParseSaveTime(text);
    // The parser also takes short and other forms; only the stored form comes in.
    if (!t || SaveTimeOf(*t) != text)
        return std::nullopt;
    return text;
}

bool blank(const std::vector<std::string>& row) {
    for (const std::string& cell : row)
        if (!trimmed(cell).empty())
            return false;
    return true;
}

std::string skippedText(const ImportPlan& plan) {
    std::string rows;
    for (std::size_t i = 0; i < plan.skippedRows.size(); ++i) {
        if (i)
            rows += "、";
        rows += std::to_string(plan.skippedRows[i]);
    }
    const bool more = plan.skipped > static_cast<int64_t>(plan.skippedRows.size());
    return "跳过 " + std::to_string(plan.skipped) + " 行格式错误的数据（第 " + rows + " 行" +
           (more ? "等" : "") + "）";
}

bool insertAll(CAdoConnection& db, const std::vector<ImportSample>& samples,
               JobProgress& progress) {
    const DbValue marker = std::string(sql::kHandEntryMarker);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (progress.cancelled())
            return false;
        const ImportSample& s = samples[i];
        const Recordset r = db.Execute(sql::kInsertTHDataByHand,
                                       {std::int64_t{s.id}, s.saveTime, s.temperature,
                                        s.humidity, marker});
        if (r.isNull() || r.recordsAffected() != 1)
            return false;
        if ((i + 1) % kProgressStep == 0)
            progress.setDone(static_cast<int64_t>(i + 1));
    }
    progress.setDone(static_cast<int64_t>(samples.size()));
    return true;
}

}  // namespace

bool ImportHeaderAccepted(const std::vector<std::string>& row) {
    if (row.size() < kImportHeaders.size())
        return false;
    for (std::size_t i = 0; i < kImportHeaders.size(); ++i)
        if (row[i] != kImportHeaders[i])
            return false;
    return true;
}

std::optional<ImportSample> ParseImportRow(const std::vector<std::string>& row) {
    if (row.size() < static_cast<std::size_t>(kImportColumnCount))
        return std::nullopt;
    const auto id = pointIdIn(row[kIdCell]);
    const auto saveTime = saveTimeIn(row[kDateCell], row[kTimeCell]);
    const auto temperature = numberIn(row[kTemperatureCell]);
    const auto humidity = numberIn(row[kHumidityCell]);
    if (!id || !saveTime || !temperature || !humidity)
        return std::nullopt;
    return ImportSample{*id, *saveTime, OneDecimal(*temperature), OneDecimal(*humidity)};
}

ImportPlan PlanImport(const SheetSource& sheet) {
    ImportPlan plan;
    std::vector<std::string> row;
    if (sheet.totalRows < 1 || !sheet.readRow(row, 1) || !ImportHeaderAccepted(row))
        return plan;
    plan.headerOk = true;
    plan.samples.reserve(static_cast<std::size_t>(sheet.totalRows - 1));
    for (int k = 2; k <= sheet.totalRows; ++k) {
        row.clear();
        const bool read = sheet.readRow(row, k);
        if (read && blank(row))
            continue;
        if (auto sample = read ? ParseImportRow(row) : std::nullopt) {
            plan.samples.push_back(std::move(*sample));
            continue;
        }
        ++plan.skipped;
        if (plan.skippedRows.size() < kNamedSkippedRows)
            plan.skippedRows.push_back(k);
    }
    return plan;
}

ImportOutcome StoreImport(const std::vector<ImportSample>& samples, const std::string& fileName,
                          int32_t userLevel, std::time_t now, JobProgress& progress) {
    progress.setTotal(static_cast<int64_t>(samples.size()));
    DbSession session;
    if (!session.ok())
        return ImportOutcome::NoConnection;
    CAdoConnection& db = session.db();
    if (db.Execute(sql::kBegin).isNull())
        return ImportOutcome::Failed;
    AuditEntry entry;
    entry.userLevel = userLevel;
    entry.action = audit::kImport;
    entry.newValue = fileName;
    entry.rowCount = static_cast<int64_t>(samples.size());
    if (insertAll(db, samples, progress) && !progress.cancelled() &&
        AppendAudit(db, entry, now) && !db.Execute(sql::kCommit).isNull())
        return ImportOutcome::Done;
    db.Execute(sql::kRollback);
    return progress.cancelled() ? ImportOutcome::Cancelled : ImportOutcome::Failed;
}

std::optional<std::string> ImportMessage(const ImportPlan& plan, ImportOutcome outcome) {
    if (!plan.headerOk)
        return kImportFormatErrorText;
    switch (outcome) {
        case ImportOutcome::Done:
            break;
        case ImportOutcome::NoConnection:
            return kImportNoConnectionText;
        case ImportOutcome::Failed:
            return kImportFailedText;
        case ImportOutcome::Cancelled:
            return std::nullopt;
    }
    if (plan.skipped == 0)
        return kImportDoneText;
    return std::string(kImportDoneText) + "\n" + skippedText(plan);
}

}  // namespace vth
