#include "records/CVorn_TH_TimeSelectDlg.h"

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "records/DateTimePickers.h"

namespace vth {

CVorn_TH_TimeSelectDlg::CVorn_TH_TimeSelectDlg(Recorder& app, QWidget* parent)
    : QDialog(parent), m_app(app) {
    setObjectName("CVorn_TH_TimeSelectDlg");
    setWindowTitle(QStringLiteral("时间段选择"));
    const QDateTime now = QDateTime::currentDateTime();

    m_startDate = MakeDatePicker(this, "date1148", now);
    m_startTime = MakeTimePicker(this, "time1052", now);
    m_endDate = MakeDatePicker(this, "date1149", now);
    m_endTime = MakeTimePicker(this, "time1054", now);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("开始时间："), this), 0, 0);
    grid->addWidget(m_startDate, 0, 1);
    grid->addWidget(m_startTime, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("结束时间："), this), 1, 0);
    grid->addWidget(m_endDate, 1, 1);
    grid->addWidget(m_endTime, 1, 2);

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
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &CVorn_TH_TimeSelectDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CVorn_TH_TimeSelectDlg::onOk() {
    const auto range =
        MakeTimeRange(PickedTime(m_startDate, m_startTime), PickedTime(m_endDate, m_endTime));
    if (!range) {
        m_app.notifier().showMessage(kRangeOrderText);
        return;
    }
    m_range = *range;
    accept();
}

}  // namespace vth
