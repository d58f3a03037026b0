#include "records/CVorn_TH_TimeSelectDelDataDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "records/DateTimePickers.h"
#include "records/ManualEntry.h"

namespace vth {

CVorn_TH_TimeSelectDelDataDlg::CVorn_TH_TimeSelectDelDataDlg(Recorder& app, QWidget* parent)
    : QDialog(parent), m_app(app) {
    setObjectName("CVorn_TH_TimeSelectDelDataDlg");
    setWindowTitle(QStringLiteral("时间段删除"));
    const QDateTime now = QDateTime::currentDateTime();

    m_allPoints = new QRadioButton(QStringLiteral("全部监测点"), this);
    m_allPoints->setObjectName("radio1067");
    m_onePoint = new QRadioButton(QStringLiteral("一个监测点"), this);
    m_onePoint->setObjectName("radio1068");
    auto* group = new QButtonGroup(this);
    group->addButton(m_allPoints, 0);
    group->addButton(m_onePoint, 1);
    m_allPoints->setChecked(true);

    // Stays enabled in both radio states; ignored for all points.
    m_point = new QComboBox(this);
    m_point->setObjectName("combo1157");
    m_point->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_point->setMinimumContentsLength(16);
    for (int id = 1; id <= kEntryPointCount; ++id)
        m_point->addItem(
            QString::fromStdString(app.points()[static_cast<std::size_t>(id - 1)].Name));
    m_point->setCurrentIndex(0);

    m_startDate = MakeDatePicker(this, "date1174", now);
    m_startTime = MakeTimePicker(this, "time1176", now);
    m_endDate = MakeDatePicker(this, "date1175", now);
    m_endTime = MakeTimePicker(this, "time1177", now);

    auto* grid = new QGridLayout;
    grid->addWidget(m_allPoints, 0, 0);
    grid->addWidget(m_onePoint, 0, 1);
    grid->addWidget(m_point, 0, 2);
    AddRangeRows(grid, 1, m_startDate, m_startTime, m_endDate, m_endTime);
    QPushButton* ok = LayOutWithOkCancel(this, {grid});
    connect(ok, &QPushButton::clicked, this, &CVorn_TH_TimeSelectDelDataDlg::onOk);
}

void CVorn_TH_TimeSelectDelDataDlg::onOk() {
    const auto range =
        MakeTimeRange(PickedTime(m_startDate, m_startTime), PickedTime(m_endDate, m_endTime));
    if (!range) {
        m_app.notifier().showMessage(kRangeOrderText);
        return;
    }
    m_result.range = *range;
    m_result.allPoints = m_allPoints->isChecked();
    m_result.pointId = m_point->currentIndex() + 1;
    m_result.pointName = m_point->currentText().toStdString();
    accept();
}

}  // namespace vth
