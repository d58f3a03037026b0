#include "common/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/Gbk.h"
#include "support/GbkBytes.h"
#include "support/TempDir.h"

using namespace vth;
using vth::test::TempDir;

namespace {

using test::gbk;

// An ini file on disk, written as GBK bytes the way the Windows build left it.
class IniFileTest : public ::testing::Test {
protected:
    std::string path() const { return (m_dir / "sys.ini").string(); }
    void writeUtf8AsGbk(const std::string& utf8) const { m_dir.write("sys.ini", gbk(utf8)); }
    std::string bytes() const { return m_dir.read("sys.ini"); }
    std::string get(const std::string& section, const std::string& key,
                    const std::string& def = "<default>", std::size_t size = 100) const {
        return IniFile::GetString(path(), section, key, def, size);
    }
    std::vector<std::string> dirEntries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    TempDir m_dir;
};

}  // namespace

TEST(Gbk, ConvertsBothWaysAndRefusesWhatHasNoForm) {
    EXPECT_EQ(utf8ToGbk("温湿度"), std::string("\xCE\xC2\xCA\xAA\xB6\xC8"));
    EXPECT_EQ(gbkToUtf8("\xCE\xC2\xCA\xAA\xB6\xC8"), std::string("温湿度"));
    // Code page 936 characters the Windows build could have written.
    for (const char* s : {"℃", "€", "·", "—", "COM1", ""})
        EXPECT_EQ(gbkToUtf8(utf8ToGbk(s).value_or("?")), std::string(s)) << s;

    EXPECT_FALSE(gbkToUtf8("\xFF")) << "byte never used by GBK";
    EXPECT_FALSE(gbkToUtf8("ab\xCE")) << "lead byte without its trail byte";
    EXPECT_FALSE(utf8ToGbk("•")) << "no GBK form";
    EXPECT_FALSE(utf8ToGbk("\xC3")) << "truncated UTF-8";
}

TEST(Gbk, LongTextGrowsTheBuffer) {
    std::string utf8;
    for (int i = 0; i < 2000; ++i)
        utf8 += "温a";
    const auto g = utf8ToGbk(utf8);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->size(), 3u * 2000);
    EXPECT_EQ(gbkToUtf8(*g), utf8);
}

TEST(Gbk, ConcurrentCallsDoNotShareState) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 300; ++i) {
                const std::string s = "监测" + std::to_string(t * 1000 + i);
                if (gbkToUtf8(utf8ToGbk(s).value_or("")) != s)
                    ++failures[t];
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST_F(IniFileTest, FindsKeysTheWayWindowsDoes) {
    writeUtf8AsGbk(
        "; 注释行\r\n"
        "[基本参数]\r\n"
        "  监测名称  =  仓库 一号  \r\n"
        "Port=first\r\n"
        "PORT=second\r\n"
        "dq=\"  a b  \"\r\n"
        "sq='x'\r\n"
        "mixed=\"y'\r\n"
        "lone=\"\r\n"
        "empty=\r\n"
        ";hidden=3\r\n"
        "no equals sign\r\n"
        "[ Other ]\r\n"
        "onlyOther=1\r\n"
        "[基本参数]\r\n"
        "later=2\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    };
    const Case cases[] = {
        {"基本参数", "监测名称", "仓库 一号"},  // names and value trimmed
        {"基本参数", "port", "first"},            // any case; first line wins
        {"基本参数", "dq", "  a b  "},            // quotes go, inner spaces stay
        {"基本参数", "sq", "x"},
        {"基本参数", "mixed", "\"y'"},            // quotes must match
        {"基本参数", "lone", "\""},
        {"基本参数", "empty", ""},
        {"基本参数", "hidden", "<default>"},      // comment line
        {"基本参数", ";hidden", "<default>"},
        {"基本参数", "no equals sign", "<default>"},
        {"基本参数", "onlyOther", "<default>"},   // belongs to another section
        {"other", "ONLYOTHER", "1"},              // section name trimmed, any case
        {"基本参数", "later", "2"},               // a repeated section continues the first
        {"基本参数", "missing", "<default>"},
        {"无此段", "监测名称", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get(c.section, c.key), c.want) << c.section << " / " << c.key;
}

TEST_F(IniFileTest, DoubleByteNamesCompareByCharacterNotByByte) {
    // 碅 is B4 41 and 碼 is B4 61: folding the trail byte's "case" would make them equal.
    // 揮 is 93 5D: its trail byte is ']' and must not end the section name.
    writeUtf8AsGbk("[揮区]\n碅=lower\n[碅]\nk=v\n");
    EXPECT_EQ(get("揮区", "碅"), "lower");
    EXPECT_EQ(get("揮区", "碼"), "<default>");
    EXPECT_EQ(get("碼", "k"), "<default>");
    EXPECT_EQ(get("碅", "K"), "v");
}

// Read tells whether the cut took anything, so a caller can name a value it could not
// take whole; a default is never reported as cut.
TEST_F(IniFileTest, CutsToReadSizeMinusOneBytes) {
    writeUtf8AsGbk("[s]\nascii=ABCDEFGH\nwide=温湿度\nmix=A温湿\nquoted=\"ABCDEF\"\n");
    struct Case {
        const char* key;
        std::size_t size;
        const char* want;
        bool cut;
    };
    const Case cases[] = {
        {"ascii", 5, "ABCD", true},
        {"ascii", 9, "ABCDEFGH", false},
        {"ascii", 100, "ABCDEFGH", false},
        {"ascii", 1, "", true},
        {"ascii", 0, "", false},  // a read of nothing reports nothing
        {"wide", 7, "温湿度", false},
        {"wide", 6, "温湿", true},   // 5 bytes allowed: the lead byte of 度 is dropped
        {"wide", 4, "温", true},
        {"mix", 6, "A温湿", false},
        {"mix", 5, "A温", true},     // 4 bytes: A and 温, half of 湿 dropped
        {"quoted", 4, "ABC", true},  // unquoted before the cut
        {"quoted", 7, "ABCDEF", false},
        {"missing", 6, "<defa", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get("s", c.key, "<default>", c.size), c.want) << c.key << " size " << c.size;
        const IniFile::Value v = IniFile::Read(path(), "s", c.key, "<default>", c.size);
        EXPECT_EQ(v.text, c.want) << c.key << " size " << c.size;
        EXPECT_EQ(v.cut, c.cut) << c.key << " size " << c.size;
    }

    EXPECT_EQ(IniFile::GetString(path(), "s", "missing", "温湿度自动", 6), "温湿")
        << "the default is cut in GBK bytes too";
    EXPECT_EQ(IniFile::GetString(path(), "s", "missing", "温湿度自动", 0), "");
}

TEST_F(IniFileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(get("基本参数", "监测名称", "温湿度自动监测系统", 30), "温湿度自动监测系统");
    EXPECT_EQ(IniFile::GetString((m_dir / "no/such/dir.ini").string(), "a", "b", "d", 10), "d");
    EXPECT_EQ(IniFile::GetString(m_dir.path().string(), "a", "b", "d", 10), "d")
        << "a folder in place of the file";
}

TEST_F(IniFileTest, UnreadableBytesGiveTheDefault) {
    // Names in GBK, values that are not GBK: a stray 0xFF, a lead byte at the end of
    // the value, and 中 as UTF-8 (E4 B8 AD: one GBK pair and a lone lead byte).
    m_dir.write("sys.ini", gbk("[段]\r\nff=") + "a\xFF" + "b\r\n" + gbk("lead=") + "ab\xCE\r\n" +
                               gbk("utf8=") + "\xE4\xB8\xAD\r\n" + gbk("good=好\r\n"));
    EXPECT_EQ(get("段", "ff"), "<default>");
    EXPECT_EQ(get("段", "lead"), "<default>");
    EXPECT_EQ(get("段", "utf8"), "<default>");
    EXPECT_EQ(get("段", "good"), "好");
    EXPECT_EQ(get("段", "lead", "<default>", 3), "ab") << "the cut can remove the bad byte";
}

TEST_F(IniFileTest, FileSavedAsUtf8MatchesNothingChinese) {
    m_dir.write("sys.ini", "\xEF\xBB\xBF[基本参数]\r\n监测名称=仓库\r\n[ascii]\r\nk=中文\r\n");
    EXPECT_EQ(get("基本参数", "监测名称"), "<default>");
    // 中文 in UTF-8 is E4 B8 AD E6 96 87: E4 B8 is a GBK character, AD E6 is not.
    EXPECT_EQ(get("ascii", "k"), "<default>");
    EXPECT_EQ(get("ascii", "k", "<default>", 3), "涓") << "what the cut leaves is GBK";
}

TEST_F(IniFileTest, ReplacingAKeyKeepsEveryOtherByte) {
    const std::string before = gbk(
        "; 由安装程序生成\r\n"
        "[基本参数]\r\n"
        "监测名称=温湿度自动监测系统\r\n"
        "  数据通信端口 = COM1   \r\n"
        "轮询数据时间毫秒=500\r\n"
        "\r\n"
        "[报警设置]\r\n"
        "数据通信端口=COM9\r\n"
        "统一温度报警上限=100\r\n");
    m_dir.write("sys.ini", before);
    ASSERT_TRUE(IniFile::WriteString(path(), "基本参数", "数据通信端口", "COM3"));

    std::string want = before;
    const std::string oldLine = gbk("  数据通信端口 = COM1   \r\n");
    want.replace(want.find(oldLine), oldLine.size(), gbk("  数据通信端口=COM3\r\n"));
    EXPECT_EQ(bytes(), want);
    EXPECT_EQ(get("报警设置", "数据通信端口"), "COM9");
}

TEST_F(IniFileTest, OnlyTheFirstOfRepeatedKeysIsReplaced) {
    m_dir.write("sys.ini", "[s]\nk=1\nK=2\n");
    ASSERT_TRUE(IniFile::WriteString(path(), "S", "k", "9"));
    EXPECT_EQ(bytes(), "[s]\nk=9\nK=2\n");
}

TEST_F(IniFileTest, MissingKeyGoesAfterTheLastEntryOfItsSection) {
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"before blank line and next section, CRLF",
         "[a]\r\nx=1\r\n\r\n; about b\r\n[b]\r\ny=2\r\n",
         "[a]\r\nx=1\r\nnew=v\r\n\r\n; about b\r\n[b]\r\ny=2\r\n"},
        {"LF file keeps LF", "[a]\nx=1\n[b]\n", "[a]\nx=1\nnew=v\n[b]\n"},
        {"empty section", "[a]\n\n[b]\n", "[a]\nnew=v\n\n[b]\n"},
        {"last line without line end", "[a]\r\nx=1", "[a]\r\nx=1\r\nnew=v"},
        {"first of repeated sections", "[a]\nx=1\n[b]\n[a]\nz=3\n", "[a]\nx=1\nnew=v\n[b]\n[a]\nz=3\n"},
        {"missing section at the end", "[b]\r\ny=2\r\n", "[b]\r\ny=2\r\n[a]\r\nnew=v\r\n"},
        {"missing section, no final line end", "[b]\ny=2", "[b]\ny=2\n[a]\nnew=v\n"},
        {"empty file", "", "[a]\r\nnew=v\r\n"},
    };
    for (const auto& c : cases) {
        m_dir.write("sys.ini", c.before);
        ASSERT_TRUE(IniFile::WriteString(path(), "a", "new", "v")) << c.what;
        EXPECT_EQ(bytes(), c.after) << c.what;
        EXPECT_EQ(get("a", "new"), "v") << c.what;
    }
}

TEST_F(IniFileTest, CreatesAMissingFileWithWindowsLineEnds) {
    ASSERT_FALSE(std::filesystem::exists(path()));
    ASSERT_TRUE(IniFile::WriteString(path(), "基本参数", "监测名称", "一号库"));
    EXPECT_EQ(bytes(), gbk("[基本参数]\r\n监测名称=一号库\r\n"));
    EXPECT_EQ(get("基本参数", "监测名称"), "一号库");

    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "created like any file, not 0600";
}

TEST_F(IniFileTest, ReplacesTheFileWholeKeepingItsModeAndLeavesNoTempFile) {
    m_dir.write("sys.ini", "[a]\nx=1\n");
    ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path().c_str(), &before), 0);

    ASSERT_TRUE(IniFile::WriteString(path(), "a", "x", "2"));

    struct stat after {};
    ASSERT_EQ(::stat(path().c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino) << "written to a new file and renamed over";
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"sys.ini"});
}

TEST_F(IniFileTest, WritesThroughASymlinkToItsTarget) {
    m_dir.write("real.ini", "[a]\nx=1\n");
    std::filesystem::create_symlink("real.ini", m_dir / "sys.ini");
    ASSERT_TRUE(IniFile::WriteString(path(), "a", "x", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "sys.ini"));
    EXPECT_EQ(m_dir.read("real.ini"), "[a]\nx=2\n");
}

TEST_F(IniFileTest, RefusesWhatItCannotWriteAndLeavesTheFileAlone) {
    const std::string before = "[a]\r\nx=1\r\n";
    m_dir.write("sys.ini", before);
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"value without GBK form", "a", "x", "•"},
        {"line break in value", "a", "x", "1\r\n[b]"},
        {"line break in key", "a", "x\ny", "1"},
        {"bracket in section", "a]", "x", "1"},
        {"equals sign in key", "a", "x=y", "1"},
        {"empty key", "a", " ", "1"},
        {"empty section", "", "x", "1"},
        {"key read back as a comment", "a", ";x", "1"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(IniFile::WriteString(path(), c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(bytes(), before) << c.what;
    }
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"sys.ini"});
}

TEST_F(IniFileTest, ReportsIoErrors) {
    EXPECT_FALSE(IniFile::WriteString((m_dir / "no/such/dir/sys.ini").string(), "a", "x", "1"));
    std::filesystem::create_directory(m_dir / "folder.ini");
    EXPECT_FALSE(IniFile::WriteString((m_dir / "folder.ini").string(), "a", "x", "1"));
}

TEST_F(IniFileTest, ReadOnlyFolderFailsAndKeepsTheFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    std::filesystem::create_directory(m_dir / "ro");
    const std::string inRo = (m_dir / "ro" / "sys.ini").string();
    m_dir.write("ro/sys.ini", "[a]\nx=1\n");
    ASSERT_EQ(::chmod((m_dir / "ro").c_str(), 0555), 0);
    EXPECT_FALSE(IniFile::WriteString(inRo, "a", "x", "2"));
    EXPECT_EQ(m_dir.read("ro/sys.ini"), "[a]\nx=1\n");
    ::chmod((m_dir / "ro").c_str(), 0755);
}

TEST_F(IniFileTest, UnchangedValueLeavesTheFileUntouched) {
    m_dir.write("sys.ini", "[a]\nx=1\n");
    struct stat before {};
    ASSERT_EQ(::stat(path().c_str(), &before), 0);
    ASSERT_TRUE(IniFile::WriteString(path(), "a", "x", "1"));
    struct stat after {};
    ASSERT_EQ(::stat(path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}
