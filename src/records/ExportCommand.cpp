#include "records/ExportCommand.h"

#include <algorithm>
#include <charconv>

#include "link/PointTable.h"
#include "records/RecordTime.h"

namespace vth {

namespace {

std::optional<std::vector<int>> ParseIds(const std::string& text, int lowest) {
    std::vector<int> ids;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const char* first = text.data() + start;
        const char* last = text.data() + comma;
        int id = -1;
        const auto [end, ec] = std::from_chars(first, last, id);
        if (ec != std::errc() || end != last || first == last || id < lowest || id > kMaxPoints)
            return std::nullopt;
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
        start = comma + 1;
    }
    return ids;
}

// The stored form of a time, also for "2026-12-01 0:00:00" and the like.
std::optional<std::string> ParseTime(const std::string& text) {
    const auto t = ParseSaveTime(text);
    if (!t)
        return std::nullopt;
    return SaveTimeOf(*t);
}

ExportCommandParse Refuse(std::string why) {
    return {std::nullopt, std::move(why)};
}

}  // namespace

ExportCommandParse ParseExportCommand(const std::vector<std::string>& args) {
    ExportCommand c;
    std::optional<std::string> table, points, from, to, format;
    bool hasWorkdir = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            c.help = true;
            return {c, {}};
        }
        if (a == "--version") {
            c.version = true;
            return {c, {}};
        }
        std::optional<std::string>* slot = a == "--table"    ? &table
                                           : a == "--points" ? &points
                                           : a == "--from"   ? &from
                                           : a == "--to"     ? &to
                                           : a == "--format" ? &format
                                                             : nullptr;
        if (slot || a == "--workdir") {
            if (i + 1 >= args.size())
                return Refuse(a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--workdir") {
                if (hasWorkdir)
                    return Refuse("--workdir given twice");
                hasWorkdir = true;
                c.workdir = value;
            } else if (*slot) {
                return Refuse(a + " given twice");
            } else {
                *slot = value;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return Refuse("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (!table)
        return Refuse("--table is missing");
    if (*table == "data")
        c.table = RecordTable::Data;
    else if (*table == "alarm")
        c.table = RecordTable::Alarm;
    else
        return Refuse("--table must be data or alarm, not " + *table);
    if (points) {
        const int lowest = c.table == RecordTable::Alarm ? 0 : 1;
        auto ids = ParseIds(*points, lowest);
        if (!ids)
            return Refuse("--points must be IDs " + std::to_string(lowest) + "..255 separated by "
                          "commas, not " + *points);
        c.ids = std::move(*ids);
    }
    if (from.has_value() != to.has_value())
        return Refuse("--from and --to go together");
    if (from) {
        const auto f = ParseTime(*from);
        const auto t = ParseTime(*to);
        if (!f)
            return Refuse("--from is not a time \"YYYY-MM-DD HH:MM:SS\": " + *from);
        if (!t)
            return Refuse("--to is not a time \"YYYY-MM-DD HH:MM:SS\": " + *to);
        if (*t < *f)
            return Refuse("--to is before --from");
        c.allTime = false;
        c.from = *f;
        c.to = *t;
    }
    if (!format)
        return Refuse("--format is missing");
    if (*format == "pdf")
        c.format = ExportFormat::Pdf;
    else if (*format == "xlsx")
        c.format = ExportFormat::Sheet;
    else if (*format == "txt")
        c.format = ExportFormat::Text;
    else
        return Refuse("--format must be pdf, xlsx or txt, not " + *format);
    if (positional.empty())
        return Refuse("OUT is missing");
    if (positional.size() > 1)
        return Refuse("one OUT only, not " + positional[1]);
    c.out = positional.front();
    if (c.workdir.empty())
        return Refuse("--workdir is empty");
    return {c, {}};
}

QueryRequest ExportQueryOf(const ExportCommand& c) {
    QueryRequest r;
    r.mode = c.table == RecordTable::Data ? static_cast<int>(kSeveralPoints)
                                          : static_cast<int>(kAlarmSeveralPoints);
    r.ids = c.ids;
    if (r.ids.empty()) {
        // Every point: on the data page the list of all 255 asks for every row.
        for (int id = c.table == RecordTable::Data ? 1 : 0; id <= kMaxPoints; ++id)
            r.ids.push_back(id);
    }
    r.allTime = c.allTime;
    r.start = c.from;
    r.end = c.to;
    return r;
}

}  // namespace vth
