// The alarm settings sheet driven like an operator: its three pages, the page saves of
// OK, Apply and Cancel with the sys.ini bytes after each, the limits sent to the node,
// the list's cell checks, the sound tried and stopped, and the restart for a new SMS port.
#include "settings/CVorn_TH_AlarmSet_PropSheet.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "alarm/QtAlarmSoundPlayer.h"
#include "app/CVorn_TH_Btn_Dlg.h"
#include "db/DbHandleKeeper.h"
#include "link/NodeFrame.h"
#include "link/Recorder.h"
#include "settings/AlarmValueHeaderView.h"
#include "support/GbkBytes.h"
#include "support/RecordingNotifier.h"
#include "support/RecordingSoundPlayer.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/WavBytes.h"
#include "widgets/CEditListCtrl.h"
#include "widgets/CIconButton.h"

using namespace vth;
using namespace std::chrono_literals;

namespace {

const std::string kOrder = "请输入正确的温湿度上下限值！\n下限值必须小于上限值！";

// A click on a check box's own box, wherever its label ends.
void tick(QCheckBox* box) {
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

struct Sent {
    int cmd;
    int node;
    int upper;
    int lower;
    bool operator==(const Sent&) const = default;
};

class AlarmSheet : public ::testing::Test {
protected:
    static constexpr int kCurrent = 2;  // the link serves point ID 3

    void SetUp() override {
        test::useDesignFonts();
        test::makeInstalledDatabase();
        ASSERT_TRUE(app.LoadPoints());
        app.UserLevel() = 1;
        app.points().CurPointIndex = kCurrent;
    }
    void TearDown() override {
        sheet.reset();
        CloseIdleDbHandles();
    }

    void open(AlarmSoundPlayer* with = nullptr) {
        sheet = std::make_unique<CVorn_TH_AlarmSet_PropSheet>(app, with ? *with : player,
                                                              [this] { ++restarts; });
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        QObject::connect(list(), &CEditListCtrl::editChecked,
                         [this](int, int, bool kept) { checked.push_back(kept); });
    }

    template <typename W = QLineEdit>
    W* find(const char* name) {
        W* w = sheet->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    void type(const char* name, const QString& text) { test::typeInto(find(name), text); }
    void showPage(int index) {
        QTabBar* bar = find<QTabWidget>("tabs")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(find<QTabWidget>("tabs")->currentIndex(), index);
    }
    void choose(const char* combo, const char* entry) {
        auto* box = find<QComboBox>(combo);
        const int i = box->findText(QString::fromUtf8(entry));
        ASSERT_GE(i, 0) << entry;
        box->setCurrentIndex(i);
    }

    CEditListCtrl* list() { return find<CEditListCtrl>("list1022"); }
    QString cell(int column) { return list()->model()->index(0, column).data().toString(); }
    void editCell(int column, const QString& text) {
        const std::size_t checksBefore = checked.size();
        CEditListCtrl* l = list();
        const QPoint at = l->visualRect(l->model()->index(0, column)).center();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(test::pumpUntil([&] {
            for (QLineEdit* e : l->findChildren<QLineEdit*>("cellEditor"))
                if (e->isVisible())
                    editor = e;
            return editor != nullptr;
        }));
        test::typeInto(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The check runs once the editor has closed.
        ASSERT_TRUE(test::pumpUntil([&] { return checked.size() > checksBefore; }));
    }

    std::vector<Sent> sent() {
        std::vector<Sent> out;
        for (const Instruct& i : app.link().queuedRequests()) {
            const std::span<const uint8_t> f(i.frame.data(), i.len);
            out.push_back({i.cmd, i.nodeId, static_cast<int16_t>(be16(f, 6)),
                           static_cast<int16_t>(be16(f, 8))});
        }
        return out;
    }

    std::string iniBytes() const {
        return std::filesystem::exists(dir / "sys.ini") ? dir.read("sys.ini") : "<no file>";
    }
    SysSettings stored() const {
        SysSettings s;
        LoadSysSettings(s);
        return s;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : notifier.messages()) out.push_back(m.text);
        return out;
    }

    test::TempDir dir{true};
    test::RecordingNotifier notifier;
    test::RecordingSoundPlayer player;
    Recorder app{notifier};
    std::unique_ptr<CVorn_TH_AlarmSet_PropSheet> sheet;
    int restarts = 0;
    std::vector<bool> checked;  // each cell check: whether the new text stayed
};

TEST_F(AlarmSheet, OpensWithItsThreePagesFilledFromTheSettings) {
    app.settings().UnifiedTempWarnUp = 35.5f;
    app.settings().AlarmRecordInterval.minutes = 5;
    app.settings().AlarmSoundIndex = 3;
    app.settings().SmsPort = "/dev/ttyUSB0";
    app.settings().PhoneEnabled[2] = 1;
    app.settings().PhoneNumber[2] = "13800138000";
    MonitorPoint& p = app.points()[kCurrent];
    p.Name = "三号库房";
    p.TempWarnUp = 30.0f;
    p.RHWarnLow = 12.5f;
    open();

    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("报警设置"));
    auto* tabs = find<QTabWidget>("tabs");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("报警值设置"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("报警基本设置"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("短信报警设置"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(find<QPushButton>("btnOK")->text(), QStringLiteral("确定"));
    EXPECT_EQ(find<QPushButton>("btnCancel")->text(), QStringLiteral("取消"));
    EXPECT_EQ(find<QPushButton>("btnApply")->text(), QStringLiteral("应用(&A)"));
    EXPECT_TRUE(find<QPushButton>("btnApply")->isEnabled());

    EXPECT_EQ(find("edit1061")->text(), "35.5");
    EXPECT_EQ(find("edit1062")->text(), "0");
    EXPECT_EQ(find("edit1063")->text(), "100");
    EXPECT_EQ(find("edit1064")->text(), "0");
    const QStringList headers = {"ID", "测点名称", "温度上限", "温度下限", "湿度上限", "湿度下限"};
    const int widths[] = {30, 70, 60, 60, 60, 60};
    ASSERT_EQ(list()->model()->rowCount(), 1);
    ASSERT_EQ(list()->model()->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(list()->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        EXPECT_EQ(list()->columnWidth(c), widths[c]);
    }
    EXPECT_EQ(cell(0), "3");
    EXPECT_EQ(cell(1), QStringLiteral("三号库房"));
    EXPECT_EQ(cell(2), "30.0");
    EXPECT_EQ(cell(3), "0.0");
    EXPECT_EQ(cell(4), "100.0");
    EXPECT_EQ(cell(5), "12.5");
    auto* header = qobject_cast<AlarmValueHeaderView*>(list()->horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->sectionsMovable());
    EXPECT_EQ(AlarmValueHeaderView::gradientAt(0), QColor(51, 157, 239));
    EXPECT_EQ(AlarmValueHeaderView::gradientAt(2), QColor(35, 141, 223));
    EXPECT_EQ(list()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list()->showGrid());

    EXPECT_TRUE(find<QCheckBox>("check1072")->isChecked());
    EXPECT_EQ(find<QCheckBox>("checkLiveAlarm")->text(), QStringLiteral("启用实时报警"));
    EXPECT_FALSE(find<QCheckBox>("checkLiveAlarm")->isChecked()) << "off unless stored on";
    EXPECT_EQ(find("edit1073")->text(), "5");
    for (const char* hidden : {"edit1019", "edit1073", "edit1074", "edit1014"})
        EXPECT_FALSE(find(hidden)->isVisibleTo(sheet.get())) << hidden;
    auto* sounds = find<QComboBox>("combo1075");
    ASSERT_EQ(sounds->count(), 5);
    EXPECT_EQ(sounds->itemText(0), "Alarm1");
    EXPECT_EQ(sounds->itemText(4), "Alarm5");
    EXPECT_TRUE(sounds->isEditable());
    EXPECT_EQ(sounds->currentText(), "Alarm4");
    EXPECT_TRUE(find<QRadioButton>("radio1027")->isChecked());
    EXPECT_TRUE(find("edit1076")->isReadOnly());

    auto* ports = find<QComboBox>("combo1035");
    QStringList items;
    for (int i = 0; i < ports->count(); ++i) items << ports->itemText(i);
    EXPECT_EQ(items, (QStringList{"/dev/ttyUSB0", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6",
                                  "COM7", "COM8"}));
    EXPECT_EQ(ports->currentText(), "/dev/ttyUSB0");
    EXPECT_TRUE(find<QCheckBox>("check1026")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("check1024")->isChecked());
    EXPECT_EQ(find("edit1009")->text(), "13800138000");  // phone 3
    EXPECT_EQ(find("edit1020")->text(), "30");
    EXPECT_EQ(find("edit1021")->text(), "3");
}

// Only the page shown when OK is pressed is saved.
TEST_F(AlarmSheet, LimitChangedOnPageOneIsDroppedByOkOnPageTwo) {
    open();
    type("edit1061", "40");
    showPage(1);
    choose("combo1075", "Alarm2");
    click("btnOK");
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(iniBytes().find(test::gbk("统一温度报警上限")), std::string::npos);
    EXPECT_EQ(stored().AlarmSoundIndex, 1);
    EXPECT_EQ(app.settings().UnifiedTempWarnUp, 100.0f);
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(AlarmSheet, ApplyingAlarmThreeStoresItsIndexAndFile) {
    open();
    showPage(1);
    choose("combo1075", "Alarm3");
    click("btnApply");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(iniBytes(),
              test::gbk("[报警基本设置]\r\n是否开启报警事件记录=1\r\n报警记录间隔小时=0\r\n"
                        "报警记录间隔分钟=2\r\n报警记录间隔秒=0\r\n是否开启报警声音=1\r\n"
                        "报警声音单选按钮=0\r\n自带报警声音索引=2\r\n选择报警声音文件路径=\r\n"
                        "报警声音文件路径=./AlarmSound/Alarm3.wav\r\n启用实时报警=0\r\n"));
    // Cancel afterwards keeps what Apply saved.
    click("btnCancel");
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_EQ(stored().AlarmSoundPath, "./AlarmSound/Alarm3.wav");
}

TEST_F(AlarmSheet, PageOneSaveWritesTheUnifiedLimits) {
    open();
    type("edit1061", "35");
    type("edit1062", "-5.5");
    click("btnOK");
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(iniBytes(),
              test::gbk("[报警设置]\r\n统一温度报警上限=35.0\r\n统一温度报警下限=-5.5\r\n"
                        "统一湿度报警上限=100.0\r\n统一湿度报警下限=0.0\r\n"));
    EXPECT_TRUE(sent().empty()) << "saving sends nothing to the node";
}

TEST_F(AlarmSheet, UnifiedLimitsThatDoNotRiseSendNothing) {
    open();
    type("edit1061", "20");
    type("edit1062", "30");
    click("btn1065");
    EXPECT_EQ(messages(), std::vector<std::string>{kOrder});
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(cell(2), "100.0") << "the list row keeps its values";
    // Already in the settings, not yet in the file: the next page-one save stores them.
    EXPECT_EQ(app.settings().UnifiedTempWarnUp, 20.0f);
    EXPECT_EQ(app.settings().UnifiedTempWarnLow, 30.0f);
    EXPECT_EQ(iniBytes(), "<no file>");
    EXPECT_TRUE(find("edit1061")->hasFocus());
}

TEST_F(AlarmSheet, UnifiedLimitsGoIntoTheRowAndToTheNode) {
    open();
    type("edit1061", "35");
    type("edit1062", "10");
    type("edit1063", "85.5");
    type("edit1064", "15");
    click("btn1065");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(cell(2), "35.0");
    EXPECT_EQ(cell(3), "10.0");
    EXPECT_EQ(cell(4), "85.5");
    EXPECT_EQ(cell(5), "15.0");
    EXPECT_EQ(sent(), (std::vector<Sent>{{cmd::kSetTempLimits, 3, 350, 100},
                                         {cmd::kSetRHLimits, 3, 855, 150}}));
    EXPECT_EQ(iniBytes(), "<no file>") << "the button stores nothing in the file";
}

TEST_F(AlarmSheet, ListCellsAreCheckedAndTheRowIsWhatSyncSends) {
    open();
    const struct {
        int column;
        const char* text;
        const char* message;  // nullptr: kept
        const char* after;
    } cases[] = {
        {0, "9", "不能修改ID！", "3"},    {2, "1..2", "请输入数字!", "100.0"},
        {3, "--1", "请输入数字!", "0.0"}, {4, "8O", "请输入数字!", "100.0"},
        {1, "北库", nullptr, "北库"},     {2, "31.5", nullptr, "31.5"},
        {5, "-2", nullptr, "-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t before = notifier.messages().size();
        const std::size_t checks = checked.size();
        editCell(c.column, QString::fromUtf8(c.text));
        ASSERT_EQ(checked.size(), checks + 1);
        EXPECT_EQ(checked.back(), c.message == nullptr);
        EXPECT_EQ(cell(c.column), QString::fromUtf8(c.after));
        if (c.message) {
            ASSERT_EQ(notifier.messages().size(), before + 1);
            EXPECT_EQ(notifier.messages().back().text, c.message);
        } else {
            EXPECT_EQ(notifier.messages().size(), before);
        }
    }
    click("btn1066");
    EXPECT_EQ(sent(), (std::vector<Sent>{{cmd::kSetTempLimits, 3, 315, 0},
                                         {cmd::kSetRHLimits, 3, 1000, -20}}));
}

TEST_F(AlarmSheet, SyncRefusesARowTheNodeCannotTake) {
    open();
    editCell(4, "9999");
    click("btn1066");
    EXPECT_EQ(messages(), std::vector<std::string>{"湿度上限超出范围(-3276.8～3276.7)！"});
    EXPECT_TRUE(sent().empty());
}

TEST_F(AlarmSheet, SoundSourceSwitchesWhichControlsWork) {
    app.settings().AlarmSoundSource = 1;
    open();
    showPage(1);
    auto* sounds = find<QComboBox>("combo1075");
    auto* path = find("edit1076");
    auto* browse = find<QPushButton>("btn1077");
    EXPECT_TRUE(find<QRadioButton>("radio1028")->isChecked());
    EXPECT_FALSE(sounds->isEnabled());
    EXPECT_TRUE(path->isEnabled());
    EXPECT_TRUE(browse->isEnabled());
    click("radio1027");
    EXPECT_TRUE(sounds->isEnabled());
    EXPECT_FALSE(path->isEnabled());
    EXPECT_FALSE(browse->isEnabled());
    click("radio1028");
    EXPECT_FALSE(sounds->isEnabled());
    EXPECT_TRUE(browse->isEnabled());
}

TEST_F(AlarmSheet, ListenPlaysTheControlsChoiceAndStopStops) {
    app.settings().ChosenSoundPath = "/srv/警报.wav";
    open();
    showPage(1);
    choose("combo1075", "Alarm4");
    click("btn1087");
    click("btn1088");
    click("radio1028");
    click("btn1087");
    EXPECT_EQ(player.calls, (std::vector<std::string>{"play ./AlarmSound/Alarm4.wav", "stop",
                                                      "play /srv/警报.wav"}));
    EXPECT_TRUE(messages().empty());
    // Whatever the player says about a sound it cannot play is shown.
    player.answers.push_back("没有可用的声音输出设备，无法播放报警声音！");
    click("btn1087");
    EXPECT_EQ(messages(), std::vector<std::string>{"没有可用的声音输出设备，无法播放报警声音！"});
    // Nothing chosen, nothing played: the page says what is missing.
    click("radio1027");
    test::typeInto(find<QComboBox>("combo1075")->lineEdit(), "Alarm9");
    click("btn1087");
    EXPECT_EQ(messages().back(), "请在列表中选择自带报警声音（Alarm1～Alarm5）！");
    EXPECT_EQ(player.calls.size(), 4u);
    // Nothing is stored by trying.
    EXPECT_EQ(iniBytes(), "<no file>");
}

// The real player behind the page: a missing or foreign file is named in the sheet.
TEST_F(AlarmSheet, ListenNamesAMissingOrForeignFile) {
    QtAlarmSoundPlayer real(notifier, [] { return true; });
    open(&real);
    showPage(1);
    choose("combo1075", "Alarm2");
    click("btn1087");
    EXPECT_EQ(messages().back(), "报警声音文件不存在：./AlarmSound/Alarm2.wav");
    std::filesystem::create_directory(dir / "AlarmSound");
    dir.write("AlarmSound/Alarm2.wav", "ID3\x04 an mp3 renamed");
    click("btn1087");
    EXPECT_EQ(messages().back(), "报警声音文件不是WAV格式：./AlarmSound/Alarm2.wav");
    dir.write("AlarmSound/Alarm2.wav", test::toneWav());
    const std::size_t before = notifier.messages().size();
    click("btn1087");
    EXPECT_EQ(notifier.messages().size(), before);
    EXPECT_TRUE(real.isPlaying());
    click("btn1088");
    EXPECT_FALSE(real.isPlaying());
}

TEST_F(AlarmSheet, ChosenFileGoesIntoThePathAndIsSaved) {
    app.settings().AlarmSoundSource = 1;
    const std::string wav = (dir / "我的警报.wav").string();
    dir.write("我的警报.wav", test::toneWav());
    const auto cwd = std::filesystem::current_path();
    open();
    showPage(1);
    QString title;
    QStringList filters;
    auto seen = test::handleNextModal([&](QWidget* w) {
        auto* chooser = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(chooser, nullptr);
        title = chooser->windowTitle();
        filters = chooser->nameFilters();
        chooser->selectFile(QString::fromStdString(wav));
        static_cast<QDialog*>(chooser)->accept();
    });
    click("btn1077");
    ASSERT_TRUE(*seen);
    EXPECT_EQ(title, QStringLiteral("请选择报警声音"));
    EXPECT_EQ(filters, QStringList{"Alarm Files(*.wav)"});
    EXPECT_EQ(find("edit1076")->text().toStdString(), wav);
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    click("btnApply");
    const SysSettings s = stored();
    EXPECT_EQ(s.AlarmSoundSource, 1);
    EXPECT_EQ(s.ChosenSoundPath, wav);
    EXPECT_EQ(s.AlarmSoundPath, wav);
}

TEST_F(AlarmSheet, AChosenPathTooLongForTheFileIsRefused) {
    app.settings().AlarmSoundSource = 1;
    app.settings().ChosenSoundPath = "/srv/old.wav";
    std::filesystem::create_directories(dir / std::string(90, 'd'));
    const std::string wav = (dir / std::string(90, 'd') / "alarm.wav").string();
    dir.write(std::string(90, 'd') + "/alarm.wav", test::toneWav());
    open();
    showPage(1);
    auto seen = test::handleNextModal([&](QWidget* w) {
        auto* chooser = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(QString::fromStdString(wav));
        static_cast<QDialog*>(chooser)->accept();
    });
    click("btn1077");
    ASSERT_TRUE(*seen);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"报警声音文件路径太长（最多99个字节），无法保存：" + wav});
    EXPECT_EQ(find("edit1076")->text(), "/srv/old.wav");
}

TEST_F(AlarmSheet, ANewSmsPortRestartsAtOk) {
    open();
    showPage(2);
    choose("combo1035", "COM5");
    click("btnOK");
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(stored().SmsPort, "COM5");
    EXPECT_EQ(app.settings().SmsPort, "COM5");
}

TEST_F(AlarmSheet, ANewSmsPortAppliedThenCancelledDoesNotRestart) {
    open();
    showPage(2);
    choose("combo1035", "COM5");
    click("btnApply");
    click("btnCancel");
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(stored().SmsPort, "COM5");
}

TEST_F(AlarmSheet, ANewSmsPortAppliedRestartsAtOkOnAnotherPage) {
    open();
    showPage(2);
    choose("combo1035", "COM6");
    click("btnApply");
    showPage(0);
    click("btnOK");
    EXPECT_EQ(restarts, 1);
}

TEST_F(AlarmSheet, AStoredDevicePathSurvivesAnUntouchedOk) {
    ASSERT_TRUE(SaveSysSetting(app.settings(), SysKey::SmsPort,
                               std::string("/dev/serial/by-id/usb-modem")));
    const std::string before = iniBytes();
    open();
    showPage(2);
    click("btnOK");
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(stored().SmsPort, "/dev/serial/by-id/usb-modem") << "never COM8 in its place";
    // The page's other keys were written; the port line is as it was.
    EXPECT_NE(iniBytes(), before);
    EXPECT_NE(iniBytes().find(
                  test::gbk("[短信报警设置]\r\n短信报警端口=/dev/serial/by-id/usb-modem\r\n")),
              std::string::npos);
}

TEST_F(AlarmSheet, SmsPageStoresPhonesAndTheSyncButtonLeavesThePort) {
    open();
    showPage(2);
    tick(find<QCheckBox>("check1028"));  // phone 5
    type("edit1011", "+8613912345678");
    type("edit1020", "10");
    choose("combo1035", "COM4");
    click("btn1046");
    EXPECT_TRUE(sheet->isVisible());
    SysSettings s = stored();
    EXPECT_EQ(s.PhoneEnabled[4], 1);
    EXPECT_EQ(s.PhoneNumber[4], "+8613912345678");
    EXPECT_EQ(s.SmsRepeatMinutes, 10);
    EXPECT_EQ(s.SmsPort, "COM2");
    showPage(0);
    click("btnOK");
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(stored().SmsPort, "COM2");
}

TEST_F(AlarmSheet, RefusedInputKeepsTheSheetOpenOnTheField) {
    open();
    showPage(2);
    type("edit1021", "three");
    choose("combo1035", "COM3");
    click("btnOK");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(messages(), std::vector<std::string>{"请输入一个整数。"});
    EXPECT_TRUE(find("edit1021")->hasFocus());
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(iniBytes(), "<no file>");
}

// Button 1007 of the button bar opens the sheet with the real sound player.
TEST_F(AlarmSheet, OpenedFromTheButtonBarAndSaved) {
    CVorn_TH_Btn_Dlg bar(app);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto seen = test::handleNextModal([](QWidget* w) {
        auto* s = qobject_cast<CVorn_TH_AlarmSet_PropSheet*>(w);
        ASSERT_NE(s, nullptr);
        auto* tabs = s->findChild<QTabWidget*>("tabs");
        tabs->setCurrentIndex(1);
        auto* sounds = s->findChild<QComboBox*>("combo1075");
        sounds->setCurrentIndex(sounds->findText("Alarm5"));
        tick(s->findChild<QCheckBox*>("check1089"));
        tick(s->findChild<QCheckBox*>("checkLiveAlarm"));
        QTest::mouseClick(s->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(bar.button(1007), Qt::LeftButton);
    ASSERT_TRUE(*seen);
    const SysSettings s = stored();
    EXPECT_EQ(s.AlarmSoundIndex, 4);
    EXPECT_EQ(s.AlarmSoundEnabled, 0);
    EXPECT_EQ(s.LiveAlarmEnabled, 1);
    EXPECT_EQ(app.settings().LiveAlarmEnabled, 1) << "in force at once";
    EXPECT_EQ(app.settings().AlarmSoundPath, "./AlarmSound/Alarm5.wav");
}

}  // namespace
