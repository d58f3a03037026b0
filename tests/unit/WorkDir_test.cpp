// Where the program runs: --workdir, a current folder that already holds the files, or
// the user's data folder made from the shipped files.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/WorkDir.h"
#include "support/TempDir.h"

using namespace vth;
namespace fs = std::filesystem;

TEST(WorkDir, ChoiceFollowsTheOptionThenTheFilesThenTheUserFolder) {
    test::TempDir withIni, withDb, empty;
    withIni.write("sys.ini", "");
    withDb.write("THDataBase.mdb", "x");
    const std::string user = "/home/op/.local/share/vorn-th-recorder";
    struct Case {
        std::optional<std::string> requested;
        std::string cwd;
        std::string userDir;
        std::string want;
    } cases[] = {
        {"/srv/th", withIni.path(), user, "/srv/th"},
        {std::nullopt, withIni.path(), user, withIni.path()},
        {std::nullopt, withDb.path(), user, withDb.path()},
        {std::nullopt, empty.path(), user, user},
        {std::nullopt, empty.path(), "", empty.path()},  // no home at all: as before
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseWorkDir(c.requested, c.cwd, c.userDir), c.want) << c.cwd;
}

TEST(WorkDir, UserFolderFollowsTheBaseDirectoryRules) {
    EXPECT_EQ(UserDataDir("/data", "/home/op"), "/data/vorn-th-recorder");
    EXPECT_EQ(UserDataDir("relative", "/home/op"), "/home/op/.local/share/vorn-th-recorder");
    EXPECT_EQ(UserDataDir("", "/home/op"), "/home/op/.local/share/vorn-th-recorder");
    EXPECT_EQ(UserDataDir(nullptr, nullptr), "");
}

TEST(WorkDir, ShippedFilesAreFoundBesideTheProgramBeforeTheInstalledPlace) {
    test::TempDir root, installed;
    root.write("usr/bin/vorn-th-recorder", "");
    fs::create_directories(root / "usr/share/vorn-th-recorder");
    EXPECT_EQ(SharedDataDir((root / "usr/bin/vorn-th-recorder").string(), installed.path()),
              (root / "usr/share/vorn-th-recorder").string());
    test::TempDir bare;
    bare.write("bin/vorn-th-recorder", "");
    EXPECT_EQ(SharedDataDir((bare / "bin/vorn-th-recorder").string(), installed.path()),
              installed.path().string());
    EXPECT_EQ(SharedDataDir((bare / "bin/vorn-th-recorder").string(), "/nonexistent/x"), "");
}

TEST(WorkDir, ANewFolderGetsTheShippedFilesAndAnEmptyIniAnOldOneStaysAsItIs) {
    test::TempDir shared, home;
    shared.write("WhiteBitmap.bmp", "BM");
    shared.write("AlarmSound/Alarm1.wav", "RIFF");
    const std::string fresh = (home / "a/b/vorn-th-recorder").string();
    std::string error;
    ASSERT_TRUE(PrepareWorkDir(fresh, shared.path(), error)) << error;
    EXPECT_TRUE(fs::exists(fs::path(fresh) / "AlarmSound/Alarm1.wav"));
    EXPECT_TRUE(fs::exists(fs::path(fresh) / "WhiteBitmap.bmp"));
    ASSERT_TRUE(fs::exists(fs::path(fresh) / "sys.ini"));
    EXPECT_EQ(fs::file_size(fs::path(fresh) / "sys.ini"), 0u);

    // A folder in use: its settings and its own pictures are never replaced or added to.
    test::TempDir used;
    used.write("sys.ini", "[基本参数]\n");
    used.write("WhiteBitmap.bmp", "mine");
    ASSERT_TRUE(PrepareWorkDir(used.path(), shared.path(), error));
    EXPECT_EQ(used.read("WhiteBitmap.bmp"), "mine");
    EXPECT_EQ(used.read("sys.ini"), "[基本参数]\n");
    EXPECT_FALSE(fs::exists(used / "AlarmSound"));

    // A folder that cannot be made says why.
    used.write("plainfile", "");
    EXPECT_FALSE(PrepareWorkDir((used / "plainfile/sub").string(), shared.path(), error));
    EXPECT_NE(error.find("plainfile"), std::string::npos) << error;
}
