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
    AddRangeRows(grid, 0, m_startDate, m_startTime, m_endDate, m_endTime);
    QPushButton* ok = LayOutWithOkCancel(this, {grid});
    connect(ok, &QPushButton::clicked, this, &CVorn_TH_TimeSelectDlg::onOk);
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
