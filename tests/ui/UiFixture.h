#pragma once
// A working directory for one start of the windowed program: sys.ini keys, an optional
// database and background pictures, and a recording operator that answers questions.

#include <stdlib.h>

#include <QDir>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "app/CVorn_TH_RecorderDlg.h"
#include "common/IniFile.h"
#include "db/DbHandleKeeper.h"
#include "db/DbSchema.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace vth::test {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : m_dir(true) {
        useDesignFonts();
        ::setenv("VORN_BACKUP_ROOT", (m_dir / "backup").c_str(), 1);
        // Never a real serial port of the test machine.
        setKey("基本参数", "数据通信端口", "/nonexistent/tty");
    }
    ~UiFixture() override {
        CloseIdleDbHandles();
        ::unsetenv("VORN_BACKUP_ROOT");
    }

    static void setKey(const std::string& section, const std::string& key,
                       const std::string& value) {
        ASSERT_TRUE(IniFile::WriteString("./sys.ini", section, key, value)) << key;
    }

    static void makeDatabase() {
        std::string error;
        ASSERT_TRUE(CreateDatabaseFile(
            "./THDataBase.mdb",
            {{"普通用户", "u0-pass"}, {"管理员", "u1-pass"}, {"高级管理员", "u2-pass"}}, error))
            << error;
        CloseIdleDbHandles();
    }

    static void makePictures() {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("background")));
        QImage bar(16, 16, QImage::Format_RGB32);
        bar.fill(QColor(22, 62, 96));
        ASSERT_TRUE(bar.save(QStringLiteral("background/title.bmp"), "BMP"));
        QImage page(16, 16, QImage::Format_RGB32);
        page.fill(QColor(229, 229, 229));
        ASSERT_TRUE(page.save(QStringLiteral("background/RealDataView.bmp"), "BMP"));
    }

    // The main window as the program opens it, shown and with its pages made.
    std::unique_ptr<CVorn_TH_RecorderDlg> open() {
        auto w = std::make_unique<CVorn_TH_RecorderDlg>(&m_ops);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        pumpFor(std::chrono::milliseconds(50));
        return w;
    }

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : m_ops.messages()) out.push_back(m.text);
        return out;
    }
    int messageCount(const std::string& text) const {
        const auto all = messageTexts();
        return static_cast<int>(std::count(all.begin(), all.end(), text));
    }

    TempDir m_dir;
    RecordingNotifier m_ops;
};

}  // namespace vth::test
