// Device management driven like an operator: clamping while typing, what OK sends and
// stores, the port list, and the restart after a new port (observed, never executed).
#include "settings/CVorn_TH_EquipManger_Dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "UiFixture.h"
#include "UiTestSupport.h"
#include "app/CVorn_TH_Btn_Dlg.h"
#include "widgets/CIconButton.h"
#include "app/RestartProgram.h"
#include "link/NodeFrame.h"
#include "link/Recorder.h"
#include "support/GbkBytes.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

using namespace vth;

namespace {

const std::vector<std::string> kDevices = {"/dev/serial/by-id/usb-FTDI_A1-if00-port0",
                                           "/dev/ttyUSB0"};

class EquipMangerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeInstalledDatabase();
        app.UserLevel() = 1;
        app.points().CurPointIndex = 2;  // the link serves node 3
    }

    void open() {
        dlg = std::make_unique<CVorn_TH_EquipManger_Dlg>(
            app,
            [this] {
                ++restarts;
                fileAtRestart = dir.read("sys.ini");
            },
            nullptr, kDevices);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    template <typename W = QLineEdit>
    W* find(const char* name) {
        W* w = dlg->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void clickOk() { QTest::mouseClick(find<QPushButton>("btnOK"), Qt::LeftButton); }

    std::vector<std::string> comboEntries() {
        std::vector<std::string> out;
        auto* combo = find<QComboBox>("combo1037");
        for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
        return out;
    }

    test::TempDir dir{true};
    test::RecordingNotifier ops;
    Recorder app{ops};
    std::unique_ptr<CVorn_TH_EquipManger_Dlg> dlg;
    int restarts = 0;
    std::string fileAtRestart;
};

TEST_F(EquipMangerDialog, OpensWithTheSettingsValues) {
    app.settings().NormalInterval.hours = 1;
    app.settings().NormalInterval.minutes = 5;
    app.settings().NormalInterval.seconds = 7;
    app.settings().CommPort = "COM3";
    open();
    EXPECT_EQ(dlg->windowTitle().toStdString(), "设备管理");
    EXPECT_EQ(dlg->size(), QSize(325, 300));
    EXPECT_EQ(dlg->palette().color(QPalette::Window), QColor(229, 229, 229));
    EXPECT_EQ(find("edit1039")->text(), "1");
    EXPECT_TRUE(find("edit1039")->isReadOnly());
    const struct {
        const char* edit;
        const char* text;
    } edits[] = {{"edit1057", "1"}, {"edit1058", "5"}, {"edit1059", "7"},
                 {"edit1054", "0"}, {"edit1055", "2"}, {"edit1056", "0"}};
    for (const auto& e : edits) EXPECT_EQ(find(e.edit)->text().toStdString(), e.text) << e.edit;
    EXPECT_EQ(comboEntries(), (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "COM5",
                                                        "COM6", "COM7", "COM8", kDevices[0],
                                                        kDevices[1]}));
    EXPECT_EQ(find<QComboBox>("combo1037")->currentText().toStdString(), "COM3");
    EXPECT_TRUE(find<QComboBox>("combo1037")->isEditable());
    EXPECT_TRUE(find<QRadioButton>("radio1038")->isChecked());
    EXPECT_EQ(find<QRadioButton>("radio1038")->text().toStdString(), "串口通信");
    EXPECT_FALSE(find<QRadioButton>("radio1040")->isChecked());
}

TEST_F(EquipMangerDialog, TypedIntervalsAreClampedAtOnce) {
    const struct {
        const char* edit;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"edit1054", "30", "24"}, {"edit1057", "25", "24"}, {"edit1057", "24", "24"},
        {"edit1058", "75", "59"}, {"edit1059", "75", "59"}, {"edit1055", "75", "59"},
        {"edit1056", "60", "59"}, {"edit1056", "59", "59"}, {"edit1058", "x7", "7"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        test::typeInto(find(c.edit), QString::fromLatin1(c.typed));
        EXPECT_EQ(find(c.edit)->text().toStdString(), c.shown);
    }
    EXPECT_TRUE(ops.messages().empty());
}

// A stored port outside "COM1"…"COM8" stays selected and an untouched OK keeps it.
TEST_F(EquipMangerDialog, UntouchedOkSendsNothingAndNeverRestarts) {
    for (const char* port : {"COM1", "COM12", "/dev/pts/9", "/dev/ttyUSB0"}) {
        SCOPED_TRACE(port);
        ASSERT_TRUE(SaveSysSetting(app.settings(), SysKey::CommPort, std::string(port)));
        const std::string file = dir.read("sys.ini");
        open();
        EXPECT_EQ(find<QComboBox>("combo1037")->currentText().toStdString(), port);
        clickOk();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_TRUE(app.link().queuedRequests().empty());
        EXPECT_EQ(restarts, 0);
        EXPECT_EQ(dir.read("sys.ini"), file);
        EXPECT_EQ(app.settings().CommPort, port);
    }
    EXPECT_TRUE(ops.messages().empty());
}

TEST_F(EquipMangerDialog, NormalIntervalOfOneHourQueuesOneCommandForTheServedNode) {
    open();
    test::typeInto(find("edit1057"), "1");
    test::typeInto(find("edit1058"), "0");
    clickOk();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    const auto q = app.link().queuedRequests();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, cmd::kSetNormalInterval);
    EXPECT_EQ(q[0].nodeId, 3);
    EXPECT_EQ(be32(std::span<const uint8_t>(q[0].frame.data(), q[0].len), 6), 3600u);
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "sys.ini"));
}

TEST_F(EquipMangerDialog, ChosenOrTypedPortIsStoredThenTheProgramRestarts) {
    struct Case {
        const char* what;
        const char* port;
        bool typed;
    };
    const Case cases[] = {
        {"COM3 chosen", "COM3", false},
        {"an adapter chosen", "/dev/ttyUSB0", false},
        {"a device path typed", "/dev/ttyACM4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "sys.ini");
        app.settings().CommPort = "COM1";
        restarts = 0;
        open();
        auto* combo = find<QComboBox>("combo1037");
        if (c.typed)
            test::typeInto(combo->lineEdit(), QString::fromUtf8(c.port));
        else
            combo->setCurrentIndex(combo->findText(QString::fromUtf8(c.port)));
        clickOk();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        const std::string want = test::gbk(std::string("[基本参数]\r\n数据通信端口=") + c.port + "\r\n");
        EXPECT_EQ(dir.read("sys.ini"), want);
        EXPECT_EQ(restarts, 1);
        EXPECT_EQ(fileAtRestart, want);
        EXPECT_TRUE(app.link().queuedRequests().empty());
    }
}

TEST_F(EquipMangerDialog, TypedNameNoPortHasIsRefusedAndTheDialogStays) {
    open();
    test::typeInto(find("edit1057"), "2");
    test::typeInto(find<QComboBox>("combo1037")->lineEdit(), "ttyUSB0");
    clickOk();
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(ops.messages().size(), 1u);
    EXPECT_EQ(ops.messages()[0].text, kPortNameInvalidText);
    EXPECT_TRUE(app.link().queuedRequests().empty());
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "sys.ini"));
}

TEST_F(EquipMangerDialog, CancelSendsAndStoresNothing) {
    open();
    test::typeInto(find("edit1057"), "3");
    auto* combo = find<QComboBox>("combo1037");
    combo->setCurrentIndex(combo->findText("COM5"));
    QTest::mouseClick(find<QPushButton>("btnCancel"), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(app.link().queuedRequests().empty());
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "sys.ini"));
    EXPECT_EQ(app.settings().CommPort, "COM1");
}

// From the button bar of the running window: the notice, then a restart noted once.
class EquipMangerInWindow : public test::UiFixture {
protected:
    void TearDown() override { ClearPendingRestart(); }
};

TEST_F(EquipMangerInWindow, NewPortRestartsTheProgramOnceAfterTheNotice) {
    makeDatabase();
    ClearPendingRestart();
    auto w = open();
    w->app().UserLevel() = 1;
    auto seen = test::handleNextModal([&](QWidget* d) {
        auto* dlg = qobject_cast<CVorn_TH_EquipManger_Dlg*>(d);
        ASSERT_NE(dlg, nullptr);
        auto* combo = dlg->findChild<QComboBox*>("combo1037");
        EXPECT_EQ(combo->currentText().toStdString(), "/nonexistent/tty");
        combo->setCurrentIndex(combo->findText("COM3"));
        QTest::mouseClick(dlg->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        EXPECT_FALSE(dlg->isVisible());
    });
    QTest::mouseClick(w->buttonBar()->button(1006), Qt::LeftButton);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(messageCount("通信端口改变，程序将自动重启！"), 1);
    EXPECT_EQ(m_ops.messages().back().caption, "注意！");
    const auto plan = PendingRestart();
    ASSERT_TRUE(plan);
    EXPECT_EQ(std::filesystem::path(plan->workingDir), std::filesystem::canonical(m_dir.path()));
    EXPECT_EQ(w->app().settings().CommPort, "COM3");
    EXPECT_NE(m_dir.read("sys.ini").find(test::gbk("数据通信端口=COM3")), std::string::npos);
}

TEST_F(EquipMangerInWindow, UntouchedDialogFromTheBarDoesNotRestart) {
    makeDatabase();
    ClearPendingRestart();
    auto w = open();
    w->app().UserLevel() = 2;
    const std::string file = m_dir.read("sys.ini");
    auto seen = test::handleNextModal([&](QWidget* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(w->buttonBar()->button(1006), Qt::LeftButton);
    ASSERT_TRUE(*seen);
    EXPECT_FALSE(PendingRestart());
    EXPECT_EQ(messageCount("通信端口改变，程序将自动重启！"), 0);
    EXPECT_EQ(m_dir.read("sys.ini"), file);
}

}  // namespace
