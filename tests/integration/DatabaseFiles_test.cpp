// The start-up check of the database files: a main file that is no installed database
// is refused before anything is made from it, a backup that lost a data table gets it
// back, and every path reaches the file it names.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/HeadlessApp.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSchema.h"
#include "db/MainConnection.h"
#include "db/NodeStore.h"
#include "db/PrepareDatabaseFiles.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;
namespace fs = std::filesystem;

namespace {

// A relative path, resolved in the temporary working directory each test runs in.
constexpr const char* kMain = "./THDataBase.mdb";
// Compared whole, so any change to the wording or to the named path fails the tests that expect
// it.
constexpr const char* kInvalidText =
    "数据库文件无效或缺少数据表：./THDataBase.mdb\n请用 vorn-th-dbinit 创建数据库。";
// A fixed sample time handed to SaveSyncedRecord.
const std::time_t kWhen = 1462062600;

// Puts an environment variable back as it was when the scope ends.
class EnvGuard {
public:
    // Saves the value only if the variable is set; an empty optional means unset, so the
    // destructor can tell unset from set to an empty string.
    explicit EnvGuard(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name))
            m_value = v;
    }
    // Overwrites with the saved value, or removes a variable that was unset when the guard was
    // made.
    ~EnvGuard() {
        if (m_value)
            ::setenv(m_name, m_value->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // Copies are refused: two guards for one variable would each restore it.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; the one use passes a string
    // literal.
    const char* m_name;
    std::optional<std::string> m_value;
};

class DatabaseFilesTest : public ::testing::Test {
protected:
    // Closes the shared main connection and every idle handle, so no open file carries into the
    // next test's directory, and drops the backup root some tests set.
    void TearDown() override {
        MainConnection().Close();
        CloseIdleDbHandles();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    // PrepareDatabaseFiles with the messages it showed.
    DbFilesStatus prepare(std::vector<std::string>* messages = nullptr) {
        // A fresh notifier per call keeps messages of earlier calls out; idle handles are closed
        // afterwards so the files on disk are complete when checked.
        test::RecordingNotifier n;
        const DbFilesStatus status = PrepareDatabaseFiles(n);
        CloseIdleDbHandles();
        if (messages)
            for (const auto& m : n.messages()) messages->push_back(m.text);
        return status;
    }

    test::TempDir dir{true};
};

}  // namespace

TEST_F(DatabaseFilesTest, MainFileIsCheckedBeforeAnythingIsMade) {
    struct Case {
        std::string what;
        std::function<void(const test::TempDir&)> arrange;
        DbFilesStatus status;
        std::vector<std::string> messages;
    };
    std::vector<Case> cases = {
        {"missing", [](const test::TempDir&) {}, DbFilesStatus::MainMissing, {"缺少数据库文件！"}},
        {"empty file", [](const test::TempDir& d) { d.write("THDataBase.mdb", ""); },
         DbFilesStatus::MainInvalid, {kInvalidText}},
        {"foreign file",
         [](const test::TempDir& d) { d.write("THDataBase.mdb", std::string(8192, 'x')); },
         DbFilesStatus::MainInvalid, {kInvalidText}},
        {"a folder", [](const test::TempDir& d) { fs::create_directory(d / "THDataBase.mdb"); },
         DbFilesStatus::MainInvalid, {kInvalidText}},
    };
    // One further case per main table: an installed database with that table dropped, which must
    // count as invalid just like a file that is no database at all.
    for (const char* table : kMainTables) {
        cases.push_back({std::string("without ") + table,
                         [table](const test::TempDir&) {
                             test::makeInstalledDatabase("./root");
                             // ASSERT inside this lambda only returns from the lambda, so a failed
                             // drop is recorded but the case still runs.
                             ASSERT_TRUE(test::execOn(kMain, std::string("DROP TABLE ") + table));
                             // Closing idle handles here lets the snapshot see the file as it will
                             // stay.
                             CloseIdleDbHandles();
                         },
                         DbFilesStatus::MainInvalid,
                         {kInvalidText}});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh directory per case, with the backup root inside it, so a backup or folder made
        // by a case shows up in that case's own snapshot.
        test::TempDir local(true);
        ::setenv("VORN_BACKUP_ROOT", (local / "root").c_str(), 1);
        k.arrange(local);
        // The snapshot is taken after arranging, so only what preparation does is compared.
        const auto before = test::treeSnapshot(local.path());
        std::vector<std::string> messages;
        EXPECT_EQ(prepare(&messages), k.status);
        EXPECT_EQ(messages, k.messages);
        // Neither the file nor anything beside it changed: no backup, no folder, no WAL.
        EXPECT_EQ(test::treeSnapshot(local.path()), before);
    }
}

TEST_F(DatabaseFilesTest, InstalledMainFileIsReadyAndGetsItsBackup) {
    test::makeInstalledDatabase("./root");
    std::vector<std::string> messages;
    // CheckMainDatabaseFile alone reports Ready; prepare then makes the backup, holding only the
    // two data tables.
    EXPECT_EQ(CheckMainDatabaseFile(kMain), DbFilesStatus::Ready);
    EXPECT_EQ(prepare(&messages), DbFilesStatus::Ready);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(test::tableNames(BackupDbPath()), (std::vector<std::string>{"Alarm_Data", "TH_Data"}));
}

TEST_F(DatabaseFilesTest, HeadlessModeEndsWithCode1OnAnInvalidMainFile) {
    dir.write("THDataBase.mdb", "");
    ::setenv("VORN_BACKUP_ROOT", (dir / "root").c_str(), 1);
    // HeadlessApp writes its output to this file, which is read back whole after the run.
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(HeadlessApp(out).run(), 1);
    std::rewind(out);
    std::string printed;
    char buf[512];
    // Reads in 512-byte pieces until fread returns 0, appending exactly the bytes read.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) printed.append(buf, n);
    std::fclose(out);
    // The message is printed as "message: " followed by the text and a newline.
    EXPECT_NE(printed.find(std::string("message: ") + kInvalidText + "\n"), std::string::npos)
        << printed;
    // The invalid file keeps its zero size, and no backup root is made.
    EXPECT_EQ(fs::file_size("THDataBase.mdb"), 0u);
    EXPECT_FALSE(fs::exists(dir / "root"));
}

// A backup that lost a data table would take no rows for good; start-up gives it back,
// declared as in the main file, and keeps what the backup still holds.
TEST_F(DatabaseFilesTest, BackupLackingADataTableGetsItBack) {
    // Each data table dropped alone, then both.
    const std::vector<std::vector<std::string>> dropped = {
        {"TH_Data"}, {"Alarm_Data"}, {"TH_Data", "Alarm_Data"}};
    for (const auto& tables : dropped) {
        SCOPED_TRACE(tables.size() == 2 ? "both" : tables[0]);
        test::TempDir local(true);
        test::makeInstalledDatabase("./root");
        // The first prepare makes the backup; one row then goes into each table before the drops,
        // so what survives can be counted.
        ASSERT_EQ(prepare(), DbFilesStatus::Ready);
        const std::string backup = BackupDbPath();
        ASSERT_TRUE(test::execOn(backup,
                                 "INSERT INTO TH_Data (ID,SaveTime,Temperature,RH) VALUES "
                                 "(1, '2016-05-01 08:30:00', 20.5, 40.0)"));
        ASSERT_TRUE(test::execOn(backup, "INSERT INTO Alarm_Data VALUES (1, '2016-05-01 08:30:00', "
                                         "'温度上限报警', 31.5, 50.0, '1.5/Normal')"));
        for (const std::string& t : tables) ASSERT_TRUE(test::execOn(backup, "DROP TABLE " + t));

        std::vector<std::string> messages;
        EXPECT_EQ(prepare(&messages), DbFilesStatus::Ready);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(test::tableNames(backup), (std::vector<std::string>{"Alarm_Data", "TH_Data"}));
        for (const char* t : kBackupTables) {
            const auto declared = test::declarationsOf(backup, t);
            EXPECT_EQ(declared.size(), 2u) << t;  // the table and its index
            EXPECT_EQ(declared, test::declarationsOf(kMain, t)) << t;
        }
        // The TH_Data row survives only when Alarm_Data alone was dropped; otherwise TH_Data was
        // made again, empty.
        const bool thKept = tables.size() == 1 && tables[0] == "Alarm_Data";
        EXPECT_EQ(test::readSamples(backup).size(), thKept ? 1u : 0u);
        // A save after start-up reaching the backup shows the restored tables take rows.
        EXPECT_TRUE(SaveSyncedRecord(2, kWhen, 20.0f, 40.0f, 1).backupWritten);
    }
}

// An empty backup is what an interrupted creation leaves; it is made again as a copy.
TEST_F(DatabaseFilesTest, EmptyBackupFileIsMadeAgainFromTheMainFile) {
    test::makeInstalledDatabase("./root");
    ASSERT_EQ(SaveSyncedRecord(1, kWhen, 20.5f, 40.0f, 1).result, SaveRecordResult::Saved);
    // The empty file is given mode 0644; the 0600 checked below shows the mode was set again when
    // the backup was remade.
    dir.write(BackupDbPath(), "");
    ::chmod(BackupDbPath().c_str(), 0644);
    std::vector<std::string> messages;
    EXPECT_EQ(prepare(&messages), DbFilesStatus::Ready);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(test::tableNames(BackupDbPath()), (std::vector<std::string>{"Alarm_Data", "TH_Data"}));
    // Equal samples and a count of one show the copy came from the main file with its saved row.
    EXPECT_EQ(test::readSamples(BackupDbPath()), test::readSamples(kMain));
    EXPECT_EQ(test::readSamples(BackupDbPath()).size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(BackupDbPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DatabaseFilesTest, ForeignBackupFileIsReportedAndLeftAlone) {
    test::makeInstalledDatabase("./root");
    const std::string garbage(8192, 'x');
    dir.write(BackupDbPath(), garbage);
    std::vector<std::string> messages;
    // The main file is sound, so the status stays Ready; the backup fault is only reported, and
    // its bytes stay as written.
    EXPECT_EQ(prepare(&messages), DbFilesStatus::Ready);
    EXPECT_EQ(messages, std::vector<std::string>{"备份连接数据库失败！"});
    EXPECT_EQ(dir.read(BackupDbPath()), garbage);
}

// A ";" or "Data Source=" in the backup root or the home folder once sent backup rows and
// the DROP TABLE statements of the backup's creation to the file a connection-string
// parser found there.
TEST_F(DatabaseFilesTest, BackupRootWithSeparatorsReachesItsOwnFile) {
    struct Case {
        const char* variable;
        const char* folder;
    };
    const std::vector<Case> cases = {
        {"VORN_BACKUP_ROOT", "victim.mdb;Data Source=other.mdb"},
        {"HOME", "victim.mdb; Data Source=other.mdb;Mode=Share"},
    };
    // HOME is changed by the second case; the guard puts it back when the test ends.
    const EnvGuard home("HOME");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variable);
        test::TempDir local(true);
        test::makeInstalledDatabase("./unused-root");
        ::unsetenv("VORN_BACKUP_ROOT");
        ::setenv(k.variable, (local / k.folder).c_str(), 1);
        // With VORN_BACKUP_ROOT unset, the HOME case takes its root from HOME; either way the path
        // is the folder verbatim, separators and all, with Termora and the backup name under it.
        const std::string backup = BackupDbPath();
        ASSERT_EQ(backup, (local / k.folder / "Termora" / "数据备份.mdb").string());
        // What the parser found: a complete database beside the folder.
        CloseIdleDbHandles();
        // Idle handles were closed just before, so the main file is complete on disk and this copy
        // is a whole database.
        fs::copy_file(kMain, "victim.mdb");
        const std::string victim = local.read("victim.mdb");
        std::set<std::string> before;
        // Names present before preparing, so the later difference lists only what preparation and
        // the save created.
        for (const auto& [name, bytes] : test::treeSnapshot(local.path())) before.insert(name);

        std::vector<std::string> messages;
        EXPECT_EQ(prepare(&messages), DbFilesStatus::Ready);
        EXPECT_TRUE(messages.empty());
        const SaveRecordOutcome r = SaveSyncedRecord(5, kWhen, 22.5f, 45.0f, 1);
        EXPECT_EQ(r.result, SaveRecordResult::Saved);
        EXPECT_TRUE(r.backupWritten);
        CloseIdleDbHandles();

        EXPECT_EQ(test::tableNames(backup), (std::vector<std::string>{"Alarm_Data", "TH_Data"}));
        EXPECT_EQ(test::readSamples(backup), test::readSamples(kMain));
        EXPECT_EQ(test::readSamples(backup).size(), 1u);
        CloseIdleDbHandles();
        // victim.mdb is byte for byte unchanged, and the only additions are the folder, its
        // Termora subfolder and the backup file inside.
        EXPECT_EQ(local.read("victim.mdb"), victim);
        std::set<std::string> added;
        for (const auto& [name, bytes] : test::treeSnapshot(local.path()))
            if (!before.count(name))
                added.insert(name);
        const std::string folder = k.folder;
        EXPECT_EQ(added, (std::set<std::string>{folder + "/", folder + "/Termora/",
                                                folder + "/Termora/数据备份.mdb"}));
    }
}
