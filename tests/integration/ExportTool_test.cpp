// vorn-th-export run as cron would run it, on a real database in a temporary folder.
#ifdef VTH_EXPORT_BIN

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Gbk.h"
#include "db/DbHandleKeeper.h"
#include "db/MainConnection.h"
#include "records/CExcelSheet.h"
#include "support/ChildProcess.h"
#include "support/GbkBytes.h"
#include "support/PdfTools.h"
#include "support/RecordRowsFixture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

using Row = std::vector<std::string>;

struct ToolRun {
    int code;
    std::string output;
};

class ExportTool : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        ASSERT_TRUE(test::execOn("./THDataBase.mdb",
                                 "UPDATE Monitor_ID SET ID_Name='冷库一号' WHERE ID=1"));
        test::insertSamples({{1, "2026-12-01 08:00:00", 25.3, 60.1},
                             {1, "2026-12-01 08:01:00", 130.0, 61.0},
                             {2, "2026-12-01 08:00:00", -5.0, 40.0},
                             {3, "2026-12-01 08:00:00", 1.0, 1.0},
                             {1, "2026-11-30 23:59:59", 1.0, 1.0}});
        DbSession s;
        ASSERT_TRUE(s.ok());
        ASSERT_FALSE(s.db()
                         .Execute(sql::kInsertTHDataByHand,
                                  {std::int64_t{1}, "2026-12-01 08:02:00", 20.0, 50.0,
                                   std::string(sql::kHandEntryMarker)})
                         .isNull());
    }

    void TearDown() override {
        MainConnection().Close();
        CloseIdleDbHandles();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    static ToolRun run(const std::vector<std::string>& args) {
        MainConnection().Close();
        CloseIdleDbHandles();
        test::ChildProcess p(VTH_EXPORT_BIN, args);
        const int code = p.wait(60s);
        return {code, p.output()};
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // The December rows of points 1 and 2.
    std::vector<std::string> december(const std::string& format, const std::string& out) const {
        return {"--workdir", dir.path().string(), "--table", "data", "--points", "2,1",
                "--from", "2026-12-01 00:00:00", "--to", "2026-12-31 23:59:59",
                "--format", format, out};
    }

    test::TempDir dir{true};
};

const Row kSheetHeader = {"编号", "监测点ID", "监测点名称", "日期", "时间", "温度值", "湿度值", "来源"};

}  // namespace

TEST_F(ExportTool, EachFormatHoldsTheChosenRecordsAndIsAudited) {
    // Relative OUT names are the caller's, whatever --workdir says.
    ASSERT_EQ(::mkdir("out", 0755), 0);
    const std::string txt = path("out/r.txt");
    for (const std::string format : {"txt", "xlsx", "pdf"}) {
        const ToolRun r = run(december(format, "out/r." + format));
        EXPECT_EQ(r.code, 0) << format << ": " << r.output;
    }

    EXPECT_EQ(dir.read("out/r.txt"),
              test::gbk("编号\t监测设备ID\t监测设备名称\t日期\t时间\t温度值\t湿度值\t来源\t\r\n"
                        "1\t1\t冷库一号\t2026-12-01\t08:00:00\t25.3\t60.1\t\t\r\n"
                        "2\t1\t冷库一号\t2026-12-01\t08:01:00\t----\t61.0\t\t\r\n"
                        "3*\t1\t冷库一号\t2026-12-01\t08:02:00\t20.0\t50.0\t手工录入\t\r\n"
                        "4\t2\t监测点2\t2026-12-01\t08:00:00\t-5.0\t40.0\t\t\r\n"));

    CExcelSheet sheet(path("out/r.xlsx"), "历史数据", false);
    ASSERT_TRUE(sheet.SheetExisted()) << sheet.LastError();
    ASSERT_EQ(sheet.TotalRows(), 5);
    Row header, third;
    ASSERT_TRUE(sheet.ReadRow(header, 1));
    ASSERT_TRUE(sheet.ReadRow(third, 4));
    EXPECT_EQ(header, kSheetHeader);
    EXPECT_EQ(third, (Row{"3*", "1", "冷库一号", "2026-12-01", "08:02:00", "20.0", "50.0", "手工录入"}));

    const std::string pdf = path("out/r.pdf");
    EXPECT_EQ(test::pdfInfo(pdf, "Pages"), "1");
    EXPECT_EQ(test::pdfInfo(pdf, "PDF version"), "1.4");
    EXPECT_EQ(test::pdfInfo(pdf, "Title"), "Convert to PDF");
    EXPECT_EQ(test::pdfInfo(pdf, "Creator"), "PDF Creator");
    EXPECT_NE(test::pdfInfo(pdf, "Page size").find("595 x 842"), std::string::npos);
    const std::string text = test::pdfText(pdf);
    for (const char* s : {"监测点名称", "冷库一号", "监测点2", "3*", "* 手工录入", "----", "-5.0"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
    EXPECT_EQ(text.find("2026-11-30"), std::string::npos);
    const auto fonts = test::pdfFonts(pdf);
    ASSERT_FALSE(fonts.empty());
    for (const auto& f : fonts) EXPECT_TRUE(f.embedded) << f.name;

    // One audit row each, with the file and its row count; the tool has no user level.
    std::vector<std::string> audited;
    for (const AuditRow& a : test::auditRows()) {
        if (a.entry.action != audit::kExport)
            continue;
        EXPECT_EQ(a.entry.userLevel, -1);
        EXPECT_EQ(a.entry.rowCount, 4);
        audited.push_back(a.entry.newValue);
    }
    EXPECT_EQ(audited, (std::vector<std::string>{txt, path("out/r.xlsx"), pdf}));
}

TEST_F(ExportTool, AlarmRecordsOfChosenPointsIncludingMains) {
    test::insertAlarms({{0, "2026-12-01 09:00:00", "市电断开", 0, 0, ""},
                        {1, "2026-12-01 09:01:00", "温度上限报警", 30.5, 50.0, "0.5"},
                        {2, "2026-12-01 09:02:00", "温度上限报警", 30.5, 50.0, "0.5"}});
    const ToolRun r = run({"--workdir", dir.path().string(), "--table", "alarm", "--points", "0,1",
                       "--format", "txt", path("a.txt")});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(dir.read("a.txt"),
              test::gbk("编号\t监测点名称\t日期\t时间\t事件\t温度值\t湿度值\t温/湿差值\t\r\n"
                        "1\t市电状态监测\t2026-12-01\t09:00:00\t市电断开\t\t\t\t\r\n"
                        "2\t冷库一号\t2026-12-01\t09:01:00\t温度上限报警\t30.5\t50.0\t0.5\t\r\n"));
}

TEST_F(ExportTool, FiftySixRowsMakeTwoPagesTheSecondWithOneRow) {
    ASSERT_TRUE(test::execOn("./THDataBase.mdb", "DELETE FROM TH_Data"));
    std::vector<test::Sample> rows;
    for (int i = 0; i < 56; ++i) {
        char t[32];
        std::snprintf(t, sizeof t, "2026-12-02 10:%02d:00", i);
        rows.push_back({1, t, 20.0 + i / 10.0, 50.0});
    }
    test::insertSamples(rows);
    const ToolRun r = run({"--workdir", dir.path().string(), "--table", "data", "--format", "pdf",
                       path("p.pdf")});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(test::pdfInfo(path("p.pdf"), "Pages"), "2");
    const std::string second = test::pdfText(path("p.pdf"), 2, 2);
    EXPECT_NE(second.find("56"), std::string::npos) << second;
    EXPECT_NE(second.find("10:55:00"), std::string::npos) << second;
    EXPECT_EQ(second.find("10:54:00"), std::string::npos) << second;
    EXPECT_NE(second.find("监测点名称"), std::string::npos) << "headers on every page";
    EXPECT_EQ(second.find("手工录入"), std::string::npos) << "no hand-entered row there";
}

TEST_F(ExportTool, BadArgumentsExitTwoWithOneLine) {
    const std::string w = dir.path().string();
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--format", "pdf", path("x.pdf")},
             {"--table", "data", "--format", "doc", path("x.doc")},
             {"--table", "data", "--format", "pdf", "--points", "1,x", path("x.pdf")},
             {"--table", "data", "--format", "pdf", "--from", "2026-13-01 00:00:00", "--to",
              "2026-12-01 00:00:00", path("x.pdf")},
             {"--workdir", path("no-such-folder"), "--table", "data", "--format", "pdf",
              path("x.pdf")},
             {"--table", "data", "--format", "pdf"},
         }) {
        const ToolRun r = run(args);
        SCOPED_TRACE(r.output);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.output.rfind("vorn-th-export: ", 0), 0u);
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line";
    }
    EXPECT_FALSE(std::filesystem::exists(path("x.pdf")));
    EXPECT_EQ(run({"--help"}).code, 0);
}

TEST_F(ExportTool, DatabaseAndFileFailuresExitOneAndKeepTheOldFile) {
    dir.write("keep.pdf", "old report");
    ASSERT_EQ(::mkdir("empty", 0755), 0);
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    for (const Case& c : {
             Case{"no database in the folder",
                  {"--workdir", path("empty"), "--table", "data", "--format", "pdf", path("keep.pdf")}},
             Case{"OUT in a folder that is not there",
                  {"--workdir", dir.path().string(), "--table", "data", "--format", "txt",
                   path("gone/r.txt")}},
             Case{"OUT is a folder",
                  {"--workdir", dir.path().string(), "--table", "data", "--format", "txt",
                   path("empty")}},
         }) {
        SCOPED_TRACE(c.what);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_EQ(r.output.rfind("vorn-th-export: ", 0), 0u) << r.output;
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
    }
    EXPECT_EQ(dir.read("keep.pdf"), "old report");
    EXPECT_TRUE(std::filesystem::is_directory(path("empty")));
    EXPECT_FALSE(std::filesystem::exists(path("empty/THDataBase.mdb")));
}

// A folder that takes no new file, as an operator without the right to write there meets
// it. Root writes anywhere, so the tool then runs as "nobody".
TEST_F(ExportTool, ReadOnlyFolderExitsOneWithoutAFile) {
    ASSERT_EQ(::mkdir("ro", 0555), 0);
    std::vector<std::string> args = {"--workdir", dir.path().string(), "--table", "data",
                                     "--format", "txt", path("ro/r.txt")};
    std::string program = VTH_EXPORT_BIN;
    if (::geteuid() == 0) {
        // The tool still reads and audits the database as that user.
        for (const std::string f : {"", "THDataBase.mdb", "THDataBase.mdb-wal", "THDataBase.mdb-shm"})
            ::chmod(path(f).c_str(), f.empty() ? 0777 : 0666);
        args.insert(args.begin(), {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                                   VTH_EXPORT_BIN});
        program = "/usr/bin/setpriv";
    }
    MainConnection().Close();
    CloseIdleDbHandles();
    test::ChildProcess p(program, args);
    EXPECT_EQ(p.wait(60s), 1) << p.output();
    EXPECT_TRUE(std::filesystem::is_empty(path("ro")));
}

// A disk that fills up half-way: a small tmpfs in a mount namespace of the child's own.
// Every kind of file fails with exit 1 and the file there before stays as it was.
TEST_F(ExportTool, FullDiskNeverLeavesATruncatedFile) {
    test::insertManySamples(20000, 4);
    dir.write("script.sh", R"sh(
mnt="$1"; tool="$2"; work="$3"; format="$4"
mount -t tmpfs -o size=64k tmpfs "$mnt" 2>/dev/null || { echo NOMOUNT; exit 0; }
printf 'old report' > "$mnt/out.$format"
"$tool" --workdir "$work" --table data --format "$format" "$mnt/out.$format" >/dev/null 2>&1
echo "EXIT $?"
echo "CONTENT $(cat "$mnt/out.$format")"
echo "FILES $(ls -A "$mnt" | wc -l)"
)sh");
    ASSERT_EQ(::mkdir("mnt", 0755), 0);
    for (const std::string format : {"txt", "xlsx", "pdf"}) {
        SCOPED_TRACE(format);
        MainConnection().Close();
        CloseIdleDbHandles();
        test::ChildProcess p("/bin/sh", {"-c", "unshare -m /bin/sh \"$@\" || echo NOMOUNT", "sh",
                                         path("script.sh"), path("mnt"), VTH_EXPORT_BIN,
                                         dir.path().string(), format});
        ASSERT_EQ(p.wait(60s), 0) << p.output();
        if (p.output().find("NOMOUNT") != std::string::npos)
            GTEST_SKIP() << "no mount namespace here to fill a disk in";
        EXPECT_NE(p.output().find("EXIT 1\n"), std::string::npos) << p.output();
        EXPECT_NE(p.output().find("CONTENT old report\n"), std::string::npos) << p.output();
        EXPECT_NE(p.output().find("FILES 1\n"), std::string::npos) << p.output();
    }
}

#endif  // VTH_EXPORT_BIN
