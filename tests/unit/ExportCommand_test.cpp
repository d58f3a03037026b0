#include "records/ExportCommand.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace vth;

namespace {

std::vector<std::string> split(const std::string& line) {
    // Arguments as a shell would pass them; '|' separates, so times keep their space.
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string a;
    while (std::getline(in, a, '|')) out.push_back(a);
    return out;
}

}  // namespace

TEST(ExportCommand, AcceptsTheDocumentedForms) {
    const auto full = ParseExportCommand(split(
        "--workdir|/srv/th|--table|alarm|--points|0,2,2,17|--from|2026-12-01 00:00:00|--to|"
        "2026-12-31 23:59:59|--format|xlsx|out.xlsx"));
    ASSERT_TRUE(full.command) << full.error;
    const ExportCommand& c = *full.command;
    EXPECT_EQ(c.workdir, "/srv/th");
    EXPECT_EQ(c.table, RecordTable::Alarm);
    EXPECT_EQ(c.ids, (std::vector<int>{0, 2, 17}));
    EXPECT_FALSE(c.allTime);
    EXPECT_EQ(c.from, "2026-12-01 00:00:00");
    EXPECT_EQ(c.to, "2026-12-31 23:59:59");
    EXPECT_EQ(c.format, ExportFormat::Sheet);
    EXPECT_EQ(c.out, "out.xlsx");

    // The query is the pages' several-points query.
    const QueryRequest q = ExportQueryOf(c);
    EXPECT_EQ(q.mode, kAlarmSeveralPoints);
    EXPECT_EQ(q.ids, c.ids);
    EXPECT_EQ(BuildAlarmQuery(q).params.size(), 5u);

    const auto least = ParseExportCommand(split("out.pdf|--format|pdf|--table|data"));
    ASSERT_TRUE(least.command) << least.error;
    EXPECT_EQ(least.command->workdir, ".");
    EXPECT_TRUE(least.command->allTime);
    const QueryRequest all = ExportQueryOf(*least.command);
    EXPECT_EQ(all.ids.size(), 255u);
    EXPECT_EQ(all.ids.front(), 1);
    EXPECT_EQ(BuildDataQuery(all).sql, BuildDataQuery([] {
                                            QueryRequest r;
                                            r.mode = kSeveralPoints;
                                            r.allTime = true;
                                            for (int id = 1; id <= 255; ++id) r.ids.push_back(id);
                                            return r;
                                        }())
                                           .sql);
    // Times as the pickers would give them, one-digit fields too.
    const auto loose = ParseExportCommand(
        split("--table|data|--format|txt|--from|2026-12-1 0:00:00|--to|2026-12-01 00:00:00|o"));
    ASSERT_TRUE(loose.command) << loose.error;
    EXPECT_EQ(loose.command->from, "2026-12-01 00:00:00");

    for (const char* flag : {"--help", "--version"}) {
        const auto p = ParseExportCommand({"--table", "nonsense", flag});
        ASSERT_TRUE(p.command) << flag;
        EXPECT_TRUE(p.command->help || p.command->version);
    }
}

TEST(ExportCommand, RefusesWhatItCannotDoWithOneLine) {
    const char* base = "--table|data|--format|pdf";
    struct Case {
        std::string args;
        const char* says;
    };
    for (const Case& c : {
             Case{"--format|pdf|o.pdf", "--table is missing"},
             Case{"--table|data|o.pdf", "--format is missing"},
             Case{base, "OUT is missing"},
             Case{std::string(base) + "|a.pdf|b.pdf", "one OUT only"},
             Case{"--table|rows|--format|pdf|o", "--table must be data or alarm"},
             Case{"--table|data|--format|doc|o", "--format must be pdf, xlsx or txt"},
             Case{std::string(base) + "|--points|0|o", "--points must be IDs 1..255"},
             Case{std::string(base) + "|--points|256|o", "--points must be IDs 1..255"},
             Case{std::string(base) + "|--points|1,,2|o", "--points must be IDs"},
             Case{std::string(base) + "|--points|1;2|o", "--points must be IDs"},
             Case{"--table|alarm|--format|pdf|--points|-1|o", "--points must be IDs 0..255"},
             Case{std::string(base) + "|--from|2026-12-01 00:00:00|o", "--from and --to go together"},
             Case{std::string(base) + "|--from|yesterday|--to|2026-12-01 00:00:00|o",
                  "--from is not a time"},
             Case{std::string(base) + "|--from|2026-12-01 00:00:00|--to|2026-02-30 00:00:00|o",
                  "--to is not a time"},
             Case{std::string(base) + "|--from|2026-12-02 00:00:00|--to|2026-12-01 00:00:00|o",
                  "--to is before --from"},
             Case{std::string(base) + "|--bogus|o", "unknown option --bogus"},
             Case{std::string(base) + "|o|--workdir", "--workdir needs a value"},
             Case{std::string(base) + "|--table|alarm|o", "--table given twice"},
             Case{std::string(base) + "|--workdir||o", "--workdir is empty"},
         }) {
        SCOPED_TRACE(c.args);
        const auto p = ParseExportCommand(split(c.args));
        EXPECT_FALSE(p.command);
        EXPECT_EQ(p.error.find(c.says), 0u) << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
}
