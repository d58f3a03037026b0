#include "settings/CVorn_TH_OneKeyFun_Dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <cmath>
#include <ctime>

#include "link/Recorder.h"
#include "records/RunWithProgress.h"
#include "settings/ValueShift.h"

namespace vth {

namespace {
// Dialog units of the standard dialog font: a quarter of its average character width and
// an eighth of its height.
constexpr double kUnitX = 1.5;
constexpr double kUnitY = 1.625;
constexpr int kTemplateWidth = 309;
constexpr int kTemplateHeight = 123;
}  // namespace

QRect CVorn_TH_OneKeyFun_Dlg::fromDialogUnits(int x, int y, int w, int h) {
    return QRect(static_cast<int>(std::lround(x * kUnitX)), static_cast<int>(std::lround(y * kUnitY)),
                 static_cast<int>(std::lround(w * kUnitX)), static_cast<int>(std::lround(h * kUnitY)));
}

QCheckBox* CVorn_TH_OneKeyFun_Dlg::addCheck(const char* name, const char* text, int x, int y,
                                            int w, bool checked) {
    auto* box = new QCheckBox(QString::fromUtf8(text), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(fromDialogUnits(x, y, w, 10));
    box->setChecked(checked);
    return box;
}

QPushButton* CVorn_TH_OneKeyFun_Dlg::addButton(const char* name, const char* text, QRect r) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    return b;
}

CVorn_TH_OneKeyFun_Dlg::CVorn_TH_OneKeyFun_Dlg(Recorder& app, QWidget* parent)
    : QDialog(parent), m_app(app) {
    setObjectName(QStringLiteral("CVorn_TH_OneKeyFun_Dlg"));
    setWindowTitle(QStringLiteral("一键功能"));
    const OneKeySwitches s = OneKeySwitchesFromSettings(app.settings());

    // Groups first, so the controls drawn over them stay on top.
    m_syncGroup = new QGroupBox(QStringLiteral("一键同步"), this);
    m_syncGroup->setObjectName(QStringLiteral("groupSync"));
    m_syncGroup->setGeometry(fromDialogUnits(7, 7, 170, 82));
    m_shiftGroup = new QGroupBox(QStringLiteral("一键替换超值"), this);
    m_shiftGroup->setObjectName(QStringLiteral("groupShift"));
    m_shiftGroup->setGeometry(fromDialogUnits(185, 7, 117, 82));

    m_autoSyncHistory = addCheck("check1024", "自动同步历史值", 15, 31, 88, s.autoSyncHistory != 0);
    m_autoSyncNodeTime = addCheck("check1025", "自动同步节点时间", 15, 62, 88, s.autoSyncNodeTime != 0);
    m_autoSyncServerTime =
        addCheck("check1026", "自动同步服务器时间", 15, 108, 88, s.autoSyncServerTime != 0);
    m_autoSyncServerTime->hide();
    m_syncHistory = addButton("btn1127", "同步历史值", fromDialogUnits(106, 27, 63, 18));
    m_syncNodeTime = addButton("btn1128", "同步节点时间", fromDialogUnits(105, 58, 64, 18));
    m_syncServerTime = addButton("btn1129", "同步服务器时间", fromDialogUnits(106, 104, 63, 18));
    m_syncServerTime->hide();

    auto* tempLabel = new QLabel(QStringLiteral("温度:"), this);
    tempLabel->setGeometry(fromDialogUnits(207, 25, 28, 10));
    auto* rhLabel = new QLabel(QStringLiteral("湿度:"), this);
    rhLabel->setGeometry(fromDialogUnits(207, 39, 28, 10));
    auto makeAmountEdit = [this](const char* name, QRect r) {
        auto* edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(r);
        // A number without a sign, as a numeric edit takes it.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,4}(\\.[0-9]{0,1})?")), edit));
        return edit;
    };
    m_tempShift = makeAmountEdit("edit1007", fromDialogUnits(239, 22, 35, 14));
    m_rhShift = makeAmountEdit("edit1008", fromDialogUnits(239, 38, 35, 14));
    tempLabel->setBuddy(m_tempShift);
    rhLabel->setBuddy(m_rhShift);
    m_shift = addButton("btn1023", "查找并替换", fromDialogUnits(206, 54, 77, 24));
    m_clearAfterSync = addCheck("check1027", "同步完自动清空数据", 207, 82, 92, s.clearAfterSync != 0);

    m_ok = addButton("btnOK", "确定", fromDialogUnits(90, 97, 50, 14));
    m_ok->setDefault(true);
    m_cancel = addButton("btnCancel", "取消", fromDialogUnits(171, 97, 50, 14));

    if (app.UserLevel() != 2) {
        // The right-hand group lies outside this window: the shift of recorded values is
        // for level 2 only, and so is the clearing switch beneath it.
        setFixedSize(kReducedWidth, kReducedHeight);
        m_ok->setGeometry(kReducedOk);
        m_cancel->setGeometry(kReducedCancel);
        for (QWidget* w : std::initializer_list<QWidget*>{m_shiftGroup, tempLabel, rhLabel, m_tempShift,
                                                          m_rhShift, m_shift, m_clearAfterSync})
            w->hide();
    } else {
        const QRect all = fromDialogUnits(0, 0, kTemplateWidth, kTemplateHeight);
        setFixedSize(all.size());
    }

    connect(m_syncHistory, &QPushButton::clicked, this, &CVorn_TH_OneKeyFun_Dlg::onSyncHistory);
    connect(m_syncNodeTime, &QPushButton::clicked, this, &CVorn_TH_OneKeyFun_Dlg::onSyncNodeTime);
    connect(m_shift, &QPushButton::clicked, this, &CVorn_TH_OneKeyFun_Dlg::onShiftValues);
    connect(m_ok, &QPushButton::clicked, this, &CVorn_TH_OneKeyFun_Dlg::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

OneKeySwitches CVorn_TH_OneKeyFun_Dlg::switches() const {
    OneKeySwitches s;
    s.autoSyncHistory = m_autoSyncHistory->isChecked() ? 1 : 0;
    s.autoSyncNodeTime = m_autoSyncNodeTime->isChecked() ? 1 : 0;
    s.autoSyncServerTime = m_autoSyncServerTime->isChecked() ? 1 : 0;
    s.clearAfterSync = m_clearAfterSync->isChecked() ? 1 : 0;
    return s;
}

void CVorn_TH_OneKeyFun_Dlg::onSyncHistory() {
    // Refusals ("正在同步数据！", "所有数据已经同步完成！") are shown by the link's side.
    m_app.replies().StartHistorySync();
}

void CVorn_TH_OneKeyFun_Dlg::onSyncNodeTime() {
    // Queued; a refusal comes back later as the link's message.
    m_app.link().SyncNodeTime(static_cast<uint8_t>(m_app.points().CurPointIndex + 1));
}

void CVorn_TH_OneKeyFun_Dlg::onShiftValues() {
    Notifier& notifier = m_app.notifier();
    ShiftAmounts amounts;
    for (auto [edit, value] : {std::pair{m_tempShift, &amounts.temperature},
                               std::pair{m_rhShift, &amounts.humidity}}) {
        const ShiftAmountParse parsed = ParseShiftAmount(edit->text().toStdString());
        if (!parsed.value) {
            notifier.showMessage(parsed.message);
            edit->setFocus();
            edit->selectAll();
            return;
        }
        *value = *parsed.value;
    }
    // The limits as the table holds them now; the reading and the run use the same ones.
    const std::vector<ShiftLimits> limits = ShiftLimitsOf(m_app.points());

    const ShiftResult count = RunWithProgress(
        this, QStringLiteral("正在查找超值数据…"), kShiftPoints,
        [&](JobProgress& progress) { return CountShift(limits, amounts, &progress); });
    if (const auto message = ShiftMessage(count.outcome)) {
        notifier.showMessage(*message);
        return;
    }
    if (count.outcome != ShiftOutcome::Done)
        return;
    if (count.rows == 0) {
        notifier.showMessage(kShiftNothingText);
        return;
    }
    if (!notifier.askYesNo(ShiftQuestionText(count.rows), kShiftQuestionCaption))
        return;

    const int32_t level = m_app.UserLevel();
    const ShiftResult run = RunWithProgress(
        this, QStringLiteral("正在替换超值数据…"), count.rows + kShiftPoints,
        [&](JobProgress& progress) {
            return RunShift(limits, amounts, count.rows, level, std::time(nullptr), &progress);
        });
    if (const auto message = ShiftMessage(run.outcome))
        notifier.showMessage(*message);
}

void CVorn_TH_OneKeyFun_Dlg::onOk() {
    SaveOneKeySwitches(m_app.settings(), switches(), m_app.UserLevel());
    accept();
}

}  // namespace vth
