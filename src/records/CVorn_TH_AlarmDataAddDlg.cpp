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

    QPushButton* ok = LayOutWithOkCancel(this, {radios, when});
    connect(ok, &QPushButton::clicked, this, &CVorn_TH_AlarmDataAddDlg::onOk);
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
