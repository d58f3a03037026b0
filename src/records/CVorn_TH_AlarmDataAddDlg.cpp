#include "records/CVorn_TH_AlarmDataAddDlg.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <ctime>

#include "db/DbValue.h"
#include "link/Recorder.h"
#include "records/DateTimePickers.h"

namespace vth {

CVorn_TH_AlarmDataAddDlg::CVorn_TH_AlarmDataAddDlg(Recorder& app, QWidget* parent)
    : QDialog(parent), m_app(app) {
    setObjectName("CVorn_TH_AlarmDataAddDlg");
    setWindowTitle(QStringLiteral("添加市电报警"));
    const QDateTime now = QDateTime::currentDateTime();

    m_powerFailed =
        new QRadioButton(QString::fromUtf8(MainsEventText(MainsEvent::PowerFailed)), this);
    m_powerFailed->setObjectName("radio1092");
    m_powerRestored =
        new QRadioButton(QString::fromUtf8(MainsEventText(MainsEvent::PowerRestored)), this);
    m_powerRestored->setObjectName("radio1093");
    auto* group = new QButtonGroup(this);
    group->addButton(m_powerFailed, static_cast<int>(MainsEvent::PowerFailed));
    group->addButton(m_powerRestored, static_cast<int>(MainsEvent::PowerRestored));
    m_powerFailed->setChecked(true);
    auto* radios = new QHBoxLayout;
    radios->addWidget(m_powerFailed);
    radios->addWidget(m_powerRestored);

    m_date = MakeDatePicker(this, "date1090", now);
    m_time = MakeTimePicker(this, "time1091", now);
    auto* when = new QHBoxLayout;
    when->addWidget(new QLabel(QStringLiteral("时间："), this));
    when->addWidget(m_date);
    when->addWidget(m_time);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(radios);
    layout->addLayout(when);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &CVorn_TH_AlarmDataAddDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CVorn_TH_AlarmDataAddDlg::onOk() {
    const std::time_t t = PickedTime(m_date, m_time);
    const MainsEvent event =
        m_powerRestored->isChecked() ? MainsEvent::PowerRestored : MainsEvent::PowerFailed;
    if (AddMainsEvent(m_app, event, t, std::time(nullptr)) == AddOutcome::Added)
        m_added = AddedMainsEvent{SaveTimeText(t), MainsEventText(event)};
    accept();
}

}  // namespace vth
