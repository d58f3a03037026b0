#include "settings/ValueShift.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "audit/AuditLog.h"
#include "db/DbSession.h"
#include "db/DbStatements.h"
#include "db/DbValue.h"
#include "records/JobProgress.h"
#include "settings/PointSettings.h"

namespace vth {

namespace {

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Whole text as a decimal number, the way the database took numeric text into a REAL
// column; anything else stayed text there.
bool isNumberText(std::string_view text) {
    const std::string_view s = trimmed(text);
    if (s.empty())
        return false;
    const char* begin = s.data();
    if (*begin == '+')
        ++begin;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v, std::chars_format::general);
    return ec == std::errc{} && end == s.data() + s.size() && std::isfinite(v);
}

ShiftCell cellOf(const RowView& row, int column) {
    ShiftCell c;
    if (row.isNull(column)) {
        c.kind = ShiftCell::Kind::Null;
        return c;
    }
    // The number first: for text it is the prefix value arithmetic would use.
    c.number = row.number(column);
    const std::string_view text = row.text(column);
    if (!isNumberText(text)) {
        c.kind = ShiftCell::Kind::Text;
        c.text = std::string(text);
    }
    return c;
}

bool atMost(const ShiftCell& c, double limit) {
    return c.kind == ShiftCell::Kind::Number && c.number <= limit;
}
// Text sorts above every number in a comparison.
bool atLeast(const ShiftCell& c, double limit) {
    return c.kind == ShiftCell::Kind::Text || (c.kind == ShiftCell::Kind::Number && c.number >= limit);
}
ShiftCell plus(const ShiftCell& c, double d) {
    ShiftCell r;
    r.number = c.number + d;
    return r;
}

std::string cellText(const ShiftCell& c) {
    switch (c.kind) {
        case ShiftCell::Kind::Null: return {};
        case ShiftCell::Kind::Text: return c.text;
        case ShiftCell::Kind::Number: break;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f", c.number);
    return buf;
}

std::string pairText(const ShiftCell& t, const ShiftCell& h) { return cellText(t) + "/" + cellText(h); }

std::vector<DbValue> candidateParams(const ShiftLimits& l) {
    return {std::int64_t{l.id}, l.tempLow, l.rhLow, l.tempUp, l.rhUp};
}

// The point's rows the statements may take; nullopt when they could not be read.
std::optional<std::vector<ShiftSample>> readCandidates(CAdoConnection& db, const ShiftLimits& l) {
    std::vector<ShiftSample> samples;
    const bool ok = db.ExecuteEach(sql::kSelectShiftCandidates, candidateParams(l), [&](const RowView& row) {
        ShiftSample s;
        s.id = static_cast<int>(row.integer(0));
        s.saveTime = std::string(row.text(1));
        s.temperature = cellOf(row, 2);
        s.humidity = cellOf(row, 3);
        samples.push_back(std::move(s));
        return true;
    });
    if (!ok)
        return std::nullopt;
    return samples;
}

ShiftAmounts asStatementsBindThem(const ShiftAmounts& a) { return {OneDecimal(a.temperature), OneDecimal(a.humidity)}; }

// Runs the four statements of one point; false when one fails or takes other rows than
// the model says.
bool runStatements(CAdoConnection& db, const ShiftLimits& l, const ShiftAmounts& a,
                   const ShiftEffect& effect) {
    const struct {
        const char* statement;
        double amount, limit;
    } steps[] = {
        {sql::kRaiseLowTemperatures, a.temperature, l.tempLow},
        {sql::kRaiseLowRH, a.humidity, l.rhLow},
        {sql::kLowerHighTemperatures, a.temperature, l.tempUp},
        {sql::kLowerHighRH, a.humidity, l.rhUp},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Recordset r = db.Execute(steps[i].statement,
                                       {steps[i].amount, steps[i].limit, std::int64_t{l.id}});
        if (r.isNull() || r.recordsAffected() != effect.matched[i])
            return false;
    }
    return true;
}

}  // namespace

std::string ShiftQuestionText(int64_t rows) {
    return "将替换 " + std::to_string(rows) + " 条超值数据，是否继续？";
}

ShiftAmountParse ParseShiftAmount(const std::string& text) {
    const std::string_view s = trimmed(text);
    double v = 0.0;
    const char* begin = s.data();
    if (!s.empty() && *begin == '+')
        ++begin;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v, std::chars_format::fixed);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v))
        return {std::nullopt, kNotANumberText};
    // A negative amount would push the values further out; the node holds no more.
    if (v < 0.0 || v > kMaxShiftAmount)
        return {std::nullopt, kShiftAmountRangeText};
    return {v, {}};
}

std::vector<ShiftLimits> ShiftLimitsOf(const PointTable& points) {
    std::vector<ShiftLimits> out;
    for (int i = 0; i < kShiftPoints; ++i) {
        const MonitorPoint& p = points[static_cast<std::size_t>(i)];
        out.push_back({i + 1, OneDecimal(p.TempWarnUp), OneDecimal(p.TempWarnLow),
                       OneDecimal(p.RHWarnUp), OneDecimal(p.RHWarnLow)});
    }
    return out;
}

ShiftEffect ModelShift(const ShiftLimits& l, const ShiftAmounts& amounts,
                       const std::vector<ShiftSample>& samples) {
    const ShiftAmounts a = asStatementsBindThem(amounts);
    ShiftEffect effect;
    for (const ShiftSample& s : samples) {
        if (s.id != l.id)
            continue;
        ShiftCell t = s.temperature, h = s.humidity;
        if (atMost(t, l.tempLow)) {
            t = plus(t, a.temperature);
            ++effect.matched[0];
        }
        if (atMost(h, l.rhLow)) {
            h = plus(h, a.humidity);
            ++effect.matched[1];
        }
        if (atLeast(t, l.tempUp)) {
            t = plus(t, -a.temperature);
            ++effect.matched[2];
        }
        if (atLeast(h, l.rhUp)) {
            h = plus(h, -a.humidity);
            ++effect.matched[3];
        }
        if (!(t == s.temperature) || !(h == s.humidity))
            effect.changes.push_back({s.id, s.saveTime, pairText(s.temperature, s.humidity), pairText(t, h)});
    }
    return effect;
}

ShiftResult CountShift(const std::vector<ShiftLimits>& limits, const ShiftAmounts& amounts,
                       JobProgress* progress) {
    DbSession s;
    if (!s.ok())
        return {ShiftOutcome::NoConnection, 0};
    ShiftResult result{ShiftOutcome::Done, 0};
    for (const ShiftLimits& l : limits) {
        if (progress && progress->cancelled())
            return {ShiftOutcome::Cancelled, 0};
        const auto samples = readCandidates(s.db(), l);
        if (!samples)
            return {ShiftOutcome::Failed, 0};
        result.rows += static_cast<int64_t>(ModelShift(l, amounts, *samples).changes.size());
        if (progress)
            progress->advance();
    }
    return result;
}

ShiftResult RunShift(const std::vector<ShiftLimits>& limits, const ShiftAmounts& amounts,
                     int64_t expectedRows, int32_t userLevel, std::time_t now,
                     JobProgress* progress) {
    DbSession s;
    if (!s.ok())
        return {ShiftOutcome::NoConnection, 0};
    CAdoConnection& db = s.db();
    if (db.Execute(sql::kBegin).isNull())
        return {ShiftOutcome::Failed, 0};
    auto undo = [&](ShiftOutcome outcome) {
        db.Execute(sql::kRollback);
        return ShiftResult{outcome, 0};
    };
    const ShiftAmounts bound = asStatementsBindThem(amounts);
    int64_t changed = 0;
    for (const ShiftLimits& l : limits) {
        if (progress && progress->cancelled())
            return undo(ShiftOutcome::Cancelled);
        // Read under the write lock: what the model sees is what the statements find.
        const auto samples = readCandidates(db, l);
        if (!samples)
            return undo(ShiftOutcome::Failed);
        const ShiftEffect effect = ModelShift(l, amounts, *samples);
        if (!runStatements(db, l, bound, effect))
            return undo(ShiftOutcome::Failed);
        changed += static_cast<int64_t>(effect.changes.size());
        // More than confirmed: stop before writing rows nobody agreed to.
        if (changed > expectedRows)
            return undo(ShiftOutcome::ChangedMeanwhile);
        for (const ShiftChange& c : effect.changes) {
            AuditEntry e;
            e.userLevel = userLevel;
            e.action = audit::kValueShift;
            e.pointId = c.id;
            e.saveTime = c.saveTime;
            e.oldValue = c.oldValue;
            e.newValue = c.newValue;
            e.rowCount = 1;
            if (!AppendAudit(db, e, now))
                return undo(ShiftOutcome::Failed);
            if (progress) {
                if (progress->cancelled())
                    return undo(ShiftOutcome::Cancelled);
                progress->advance();
            }
        }
        if (progress)
            progress->advance();
    }
    if (changed != expectedRows)
        return undo(ShiftOutcome::ChangedMeanwhile);
    if (db.Execute(sql::kCommit).isNull())
        return undo(ShiftOutcome::Failed);
    return {ShiftOutcome::Done, changed};
}

std::optional<std::string> ShiftMessage(ShiftOutcome outcome) {
    switch (outcome) {
        case ShiftOutcome::NoConnection: return std::string(kShiftNoConnectionText);
        case ShiftOutcome::Failed: return std::string(kShiftFailedText);
        case ShiftOutcome::ChangedMeanwhile: return std::string(kShiftChangedMeanwhileText);
        case ShiftOutcome::Done:
        case ShiftOutcome::Cancelled: break;
    }
    return std::nullopt;
}

}  // namespace vth
