#include "settings/CVorn_TH_IDSet_Dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/Recorder.h"

namespace vth {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* addRow(QGridLayout* grid, QWidget* owner, const char* label, const char* unit,
                  const char* name, const std::string& text) {
    const int row = grid->rowCount();
    auto* edit = new QLineEdit(q(text), owner);
    edit->setObjectName(name);
    auto* caption = new QLabel(QString::fromUtf8(label), owner);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    if (unit)
        grid->addWidget(new QLabel(QString::fromUtf8(unit), owner), row, 2);
    return edit;
}

}  // namespace

CVorn_TH_IDSet_Dlg::CVorn_TH_IDSet_Dlg(Recorder& app, int pointIndex, QWidget* parent)
    : QDialog(parent), m_app(app), m_pointIndex(pointIndex) {
    setObjectName("CVorn_TH_IDSet_Dlg");
    const MonitorPoint& point = app.points()[static_cast<std::size_t>(pointIndex)];
    const PointSettingsTexts t = FormatPointSettings(PointSettingsFromRecord(point));
    setWindowTitle(q(t.name + "—基本设置"));

    auto* basic = new QGridLayout;
    m_name = addRow(basic, this, "监测点名称：", nullptr, "edit1007", t.name);
    m_id = addRow(basic, this, "监测点ID：", nullptr, "edit1009", t.id);

    const int switchRow = basic->rowCount();
    m_warnSwitch = new QComboBox(this);
    m_warnSwitch->setObjectName("combo1092");
    m_warnSwitch->setEditable(true);
    m_warnSwitch->setInsertPolicy(QComboBox::NoInsert);
    m_warnSwitch->addItems({QString::fromUtf8(kSwitchOffText), QString::fromUtf8(kSwitchOnText)});
    m_warnSwitch->setCurrentIndex(m_warnSwitch->findText(q(t.warnSwitch)));
    auto* switchLabel = new QLabel(QStringLiteral("报警开关："), this);
    switchLabel->setBuddy(m_warnSwitch);
    basic->addWidget(switchLabel, switchRow, 0);
    basic->addWidget(m_warnSwitch, switchRow, 1);

    m_tempUp = addRow(basic, this, "温度上限：", "℃", "edit1094", t.tempUp);
    m_tempLow = addRow(basic, this, "温度下限：", "℃", "edit1095", t.tempLow);
    m_rhUp = addRow(basic, this, "湿度上限：", "%RH", "edit1066", t.rhUp);
    m_rhLow = addRow(basic, this, "湿度下限：", "%RH", "edit1096", t.rhLow);

    // Hidden below level 2, yet still holding the record's values.
    m_offsets = new QGroupBox(QStringLiteral("补差值设定"), this);
    m_offsets->setObjectName("groupOffsets");
    auto* offsets = new QGridLayout(m_offsets);
    m_tempOffset = addRow(offsets, m_offsets, "温度补差：", "℃", "edit1065", t.tempOffset);
    m_rhOffset = addRow(offsets, m_offsets, "湿度补差：", "%RH", "edit1093", t.rhOffset);
    m_offsets->setVisible(app.UserLevel() == 2);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName("btnOK");
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(basic);
    layout->addWidget(m_offsets);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &CVorn_TH_IDSet_Dlg::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

PointSettingsTexts CVorn_TH_IDSet_Dlg::texts() const {
    PointSettingsTexts t;
    t.name = m_name->text().toStdString();
    t.id = m_id->text().toStdString();
    t.warnSwitch = m_warnSwitch->currentText().toStdString();
    t.tempUp = m_tempUp->text().toStdString();
    t.tempLow = m_tempLow->text().toStdString();
    t.rhUp = m_rhUp->text().toStdString();
    t.rhLow = m_rhLow->text().toStdString();
    t.tempOffset = m_tempOffset->text().toStdString();
    t.rhOffset = m_rhOffset->text().toStdString();
    return t;
}

QWidget* CVorn_TH_IDSet_Dlg::fieldWidget(PointSettingsField field) const {
    switch (field) {
        case PointSettingsField::Name: return m_name;
        case PointSettingsField::Id: return m_id;
        case PointSettingsField::WarnSwitch: return m_warnSwitch;
        case PointSettingsField::TempUp: return m_tempUp;
        case PointSettingsField::TempLow: return m_tempLow;
        case PointSettingsField::RHUp: return m_rhUp;
        case PointSettingsField::RHLow: return m_rhLow;
        case PointSettingsField::TempOffset: return m_tempOffset;
        case PointSettingsField::RHOffset: return m_rhOffset;
        case PointSettingsField::None: break;
    }
    return nullptr;
}

void CVorn_TH_IDSet_Dlg::onOk() {
    const PointSettingsParse parsed = ParsePointSettings(texts());
    if (!parsed.ok()) {
        m_app.notifier().showMessage(parsed.message);
        if (QWidget* w = fieldWidget(parsed.badField); w && w->isVisibleTo(this)) {
            w->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->selectAll();
        }
        return;
    }
    if (ApplyPointSettings(m_app, m_pointIndex, parsed.values))
        accept();
}

}  // namespace vth
