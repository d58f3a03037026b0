#include "views/CVorn_TH_Main_HisCurve_State_ChildDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "views/CVorn_TH_Main_HisCurve_Show_ChildDlg.h"
#include "views/HisCurveQuery.h"
#include "views/curve/CPlot.h"

namespace vth {

namespace {

QDateEdit* datePicker(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromUtf8(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QTimeEdit* timePicker(QWidget* parent, const char* name) {
    auto* t = new QTimeEdit(parent);
    t->setObjectName(QString::fromUtf8(name));
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return t;
}

std::time_t picked(const QDateEdit* date, const QTimeEdit* time) {
    return static_cast<std::time_t>(QDateTime(date->date(), time->time()).toSecsSinceEpoch());
}

void pick(QDateEdit* date, QTimeEdit* time, std::time_t t) {
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(t);
    date->setDate(dt.date());
    time->setTime(dt.time());
}

}  // namespace

CVorn_TH_Main_HisCurve_State_ChildDlg::CVorn_TH_Main_HisCurve_State_ChildDlg(Recorder& app,
                                                                             Clock& clock,
                                                                             QWidget* parent)
    : CurvePanel(app.notifier(), true, parent),
      m_app(app),
      m_clock(clock),
      m_cbPoint(new QComboBox(content())),
      m_checkAllTime(new QCheckBox(QStringLiteral("查询所有时间段历史数据"), content())),
      m_tStartDate(datePicker(content(), "dateStart")),
      m_tStartTime(timePicker(content(), "timeStart")),
      m_tEndDate(datePicker(content(), "dateEnd")),
      m_tEndTime(timePicker(content(), "timeEnd")),
      m_btnQuery(new QPushButton(QStringLiteral("查询"), content())) {
    setObjectName(QStringLiteral("CVorn_TH_Main_HisCurve_State_ChildDlg"));
    m_cbPoint->setObjectName(QStringLiteral("comboPoint"));
    m_checkAllTime->setObjectName(QStringLiteral("checkAllTime"));
    m_btnQuery->setObjectName(QStringLiteral("btnQuery"));

    QVBoxLayout* layout = contentLayout();
    layout->addWidget(caption("监测点选择:"));
    layout->addWidget(m_cbPoint);
    layout->addWidget(caption("查询时间"));
    layout->addWidget(m_checkAllTime);
    auto* times = new QGridLayout;
    times->addWidget(caption("开始时间:"), 0, 0, 1, 2);
    times->addWidget(m_tStartDate, 1, 0);
    times->addWidget(m_tStartTime, 1, 1);
    times->addWidget(caption("结束时间:"), 2, 0, 1, 2);
    times->addWidget(m_tEndDate, 3, 0);
    times->addWidget(m_tEndTime, 3, 1);
    layout->addLayout(times);
    layout->addWidget(m_btnQuery);
    addLineSwitches();
    addAxisLimits();
    addStatistics(false);
    layout->addStretch(1);

    connect(m_checkAllTime, &QCheckBox::clicked, this, [this] { OnAllTime(); });
    connect(m_btnQuery, &QPushButton::clicked, this, [this] { OnQuery(); });
    enablePickers();
}

void CVorn_TH_Main_HisCurve_State_ChildDlg::setChartFrame(
    CVorn_TH_Main_HisCurve_Show_ChildDlg* frame) {
    m_frame = frame;
    setPlot(frame->plot());
}

void CVorn_TH_Main_HisCurve_State_ChildDlg::showEvent(QShowEvent* event) {
    if (!m_filled) {
        m_filled = true;
        m_cbPoint->addItem(QStringLiteral("当前设备ID"));
        for (int n = 1; n <= kMaxPoints; ++n)
            m_cbPoint->addItem(QStringLiteral("设备ID-%1").arg(n));
        m_cbPoint->setCurrentIndex(m_app.points().CurPointIndex + 1);
        const std::time_t now = m_clock.wallNow();
        setPeriod(now, now);
    }
    QWidget::showEvent(event);
}

std::time_t CVorn_TH_Main_HisCurve_State_ChildDlg::pickedStart() const {
    return picked(m_tStartDate, m_tStartTime);
}

std::time_t CVorn_TH_Main_HisCurve_State_ChildDlg::pickedEnd() const {
    return picked(m_tEndDate, m_tEndTime);
}

void CVorn_TH_Main_HisCurve_State_ChildDlg::setPeriod(std::time_t start, std::time_t end) {
    pick(m_tStartDate, m_tStartTime, start);
    pick(m_tEndDate, m_tEndTime, end);
}

void CVorn_TH_Main_HisCurve_State_ChildDlg::onSlidOut() {
    const CurvePeriod p = TodayUntilNow(m_clock.wallNow());
    setPeriod(p.start, p.end);
}

void CVorn_TH_Main_HisCurve_State_ChildDlg::enablePickers() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_tStartDate, m_tStartTime, m_tEndDate,
                                                      m_tEndTime})
        w->setEnabled(!m_bAllTime);
}

void CVorn_TH_Main_HisCurve_State_ChildDlg::OnAllTime() {
    m_bAllTime = !m_bAllTime;
    enablePickers();
    m_checkAllTime->setChecked(m_bAllTime);
}

void CVorn_TH_Main_HisCurve_State_ChildDlg::OnQuery() {
    if (!m_frame)
        return;
    readControls();
    const std::time_t start = pickedStart();
    const std::time_t end = pickedEnd();
    // Checked before anything changes: a refused period leaves the chart as it was.
    if (!m_bAllTime && !HisCurvePeriodValid(start, end)) {
        m_notifier.showMessage(kHisCurvePeriodError, kHisCurvePeriodCaption);
        return;
    }
    const int n = HisCurvePointNumber(m_cbPoint->currentIndex(), m_app.points().CurPointIndex);
    const MonitorPoint& point = m_app.points()[static_cast<std::size_t>(n - 1)];
    m_frame->Bind(n - 1);
    m_plot->Series(0)->Clear();
    m_plot->Series(1)->Clear();
    if (m_bAutoScale) {
        m_plot->SetAutoScale(true);
    } else {
        m_plot->LeftAxis().SetRange(m_fTempMin, m_fTempMax);
        m_plot->RightAxis().SetRange(m_fHumMin, m_fHumMax);
    }
    m_plot->SetTitle(QStringLiteral("当前设备: %1").arg(QString::fromStdString(point.Name)));
    m_plot->update();

    HisCurveRequest request;
    request.pointId = point.Id;
    request.allTime = m_bAllTime;
    request.start = start;
    request.end = end;
    if (m_frame->StartQuery(request))
        m_btnQuery->setEnabled(false);
}

void CVorn_TH_Main_HisCurve_State_ChildDlg::OnQueryFinished() {
    m_btnQuery->setEnabled(true);
}

void CVorn_TH_Main_HisCurve_State_ChildDlg::ShowTexts(const CurveStatTexts& t) {
    showStatistics(QString::fromStdString(t.min), QString::fromStdString(t.max),
                   QString::fromStdString(t.avg));
}

}  // namespace vth
