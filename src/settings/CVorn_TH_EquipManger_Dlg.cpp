#include "settings/CVorn_TH_EquipManger_Dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "settings/PortList.h"
#include "settings/SerialDeviceList.h"

namespace vth {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QString trimmedText(const QString& s) { return s.trimmed(); }

}  // namespace

CVorn_TH_EquipManger_Dlg::CVorn_TH_EquipManger_Dlg(
    Recorder& app, std::function<void()> restartProgram, QWidget* parent,
    std::optional<std::vector<std::string>> serialDevices)
    : QDialog(parent), m_app(app), m_restart(std::move(restartProgram)) {
    setObjectName(QStringLiteral("CVorn_TH_EquipManger_Dlg"));
    setWindowTitle(QStringLiteral("设备管理"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(229, 229, 229));
    setPalette(pal);

    const DeviceSettingsValues v = DeviceSettingsFromSettings(app.settings());

    auto* count = new QHBoxLayout;
    auto* countLabel = new QLabel(QStringLiteral("监 测 点 数:"), this);
    m_pointCount = new QLineEdit(QString::number(app.settings().PointCount.load()), this);
    m_pointCount->setObjectName(QStringLiteral("edit1039"));
    m_pointCount->setReadOnly(true);
    countLabel->setBuddy(m_pointCount);
    count->addWidget(countLabel);
    count->addWidget(m_pointCount);

    auto* normal = new QGroupBox(QStringLiteral("正常数据保存间隔"), this);
    normal->setObjectName(QStringLiteral("groupNormalInterval"));
    new QHBoxLayout(normal);
    m_normal[0] = addInterval(normal, "edit1057", IntervalPart::Hours, v.normal.hours, "时");
    m_normal[1] = addInterval(normal, "edit1058", IntervalPart::Minutes, v.normal.minutes, "分");
    m_normal[2] = addInterval(normal, "edit1059", IntervalPart::Seconds, v.normal.seconds, "秒");

    auto* alarm = new QGroupBox(QStringLiteral("报警数据保存间隔"), this);
    alarm->setObjectName(QStringLiteral("groupAlarmInterval"));
    new QHBoxLayout(alarm);
    m_alarm[0] = addInterval(alarm, "edit1054", IntervalPart::Hours, v.alarm.hours, "时");
    m_alarm[1] = addInterval(alarm, "edit1055", IntervalPart::Minutes, v.alarm.minutes, "分");
    m_alarm[2] = addInterval(alarm, "edit1056", IntervalPart::Seconds, v.alarm.seconds, "秒");

    // The kind of link is shown as the design has it; only the serial link exists.
    auto* kind = new QHBoxLayout;
    m_serial = new QRadioButton(QStringLiteral("串口通信"), this);
    m_serial->setObjectName(QStringLiteral("radio1038"));
    m_serial->setChecked(true);
    m_network = new QRadioButton(QStringLiteral("网口通信"), this);
    m_network->setObjectName(QStringLiteral("radio1040"));
    m_network->setEnabled(false);
    kind->addWidget(m_serial);
    kind->addWidget(m_network);
    kind->addStretch();

    auto* port = new QHBoxLayout;
    auto* portLabel = new QLabel(QStringLiteral("通信端口:"), this);
    m_port = new QComboBox(this);
    m_port->setObjectName(QStringLiteral("combo1037"));
    m_port->setEditable(true);
    m_port->setInsertPolicy(QComboBox::NoInsert);
    const PortList list =
        MakePortList(v.port, serialDevices ? *serialDevices : ListSerialDevices());
    for (const std::string& e : list.entries)
        m_port->addItem(q(e));
    m_port->setCurrentIndex(list.selected);
    portLabel->setBuddy(m_port);
    port->addWidget(portLabel);
    port->addWidget(m_port, 1);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(count);
    layout->addWidget(normal);
    layout->addWidget(alarm);
    layout->addLayout(kind);
    layout->addLayout(port);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(kWidth, kHeight);

    connect(m_ok, &QPushButton::clicked, this, &CVorn_TH_EquipManger_Dlg::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* CVorn_TH_EquipManger_Dlg::addInterval(QWidget* group, const char* name,
                                                 IntervalPart part, int value, const char* unit) {
    auto* edit = new QLineEdit(QString::number(value), group);
    edit->setObjectName(QString::fromLatin1(name));
    // Digits only, as in a numeric edit.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    connect(edit, &QLineEdit::textEdited, this, [edit, part](const QString& text) {
        if (const auto clamped = ClampedIntervalText(part, text.toStdString()))
            edit->setText(q(*clamped));
    });
    group->layout()->addWidget(edit);
    group->layout()->addWidget(new QLabel(QString::fromUtf8(unit), group));
    return edit;
}

DeviceSettingsValues CVorn_TH_EquipManger_Dlg::values() const {
    auto interval = [](QLineEdit* const (&edits)[3]) {
        return IntervalValue{
            ClampIntervalPart(IntervalPart::Hours, IntervalPartNumber(edits[0]->text().toStdString())),
            ClampIntervalPart(IntervalPart::Minutes, IntervalPartNumber(edits[1]->text().toStdString())),
            ClampIntervalPart(IntervalPart::Seconds, IntervalPartNumber(edits[2]->text().toStdString()))};
    };
    DeviceSettingsValues v;
    v.normal = interval(m_normal);
    v.alarm = interval(m_alarm);
    // A name typed over the list counts as chosen; blanks around it are not part of it.
    v.port = trimmedText(m_port->currentText()).toStdString();
    return v;
}

void CVorn_TH_EquipManger_Dlg::onOk() {
    if (ApplyDeviceSettings(m_app, values(), m_restart))
        accept();
}

}  // namespace vth
