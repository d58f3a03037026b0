#include "views/CVorn_TH_Main_RealCurve_State_ChildDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "views/CVorn_TH_Main_RealCurve_Show_ChildDlg.h"
#include "views/curve/CPlot.h"

namespace vth {

CVorn_TH_Main_RealCurve_State_ChildDlg::CVorn_TH_Main_RealCurve_State_ChildDlg(Recorder& app,
                                                                               QWidget* parent)
    : CurvePanel(app.notifier(), false, parent), m_app(app), m_cbPoint(new QComboBox(content())) {
    setObjectName(QStringLiteral("CVorn_TH_Main_RealCurve_State_ChildDlg"));
    m_cbPoint->setObjectName(QStringLiteral("comboPoint"));
    contentLayout()->addWidget(caption("监测点选择:"));
    contentLayout()->addWidget(m_cbPoint);
    addLineSwitches();
    addAxisLimits();
    addStatistics(true);
    contentLayout()->addStretch(1);
    connect(m_cbPoint, &QComboBox::activated, this, [this] { OnPointSelChange(); });
}

void CVorn_TH_Main_RealCurve_State_ChildDlg::setChartFrame(
    CVorn_TH_Main_RealCurve_Show_ChildDlg* frame) {
    m_frame = frame;
    setPlot(frame->plot());
}

void CVorn_TH_Main_RealCurve_State_ChildDlg::showEvent(QShowEvent* event) {
    if (!m_filled) {
        m_filled = true;
        for (int n = 1; n <= kMaxPoints; ++n)
            m_cbPoint->addItem(QStringLiteral("设备ID-%1").arg(n));
        m_cbPoint->setCurrentIndex(m_app.points().CurPointIndex);
        m_cbPoint->setEnabled(false);
        OnPointSelChange();
    }
    QWidget::showEvent(event);
}

void CVorn_TH_Main_RealCurve_State_ChildDlg::OnPointSelChange() {
    if (!m_frame)
        return;
    m_frame->Rebind(m_cbPoint->currentIndex() + 1, {m_fTempMin, m_fTempMax},
                    {m_fHumMin, m_fHumMax});
}

void CVorn_TH_Main_RealCurve_State_ChildDlg::ShowTexts(const RealCurveTexts& t) {
    m_labelCurrent->setText(QString::fromStdString(t.current));
    showStatistics(QString::fromStdString(t.stats.min), QString::fromStdString(t.stats.max),
                   QString::fromStdString(t.stats.avg));
}

}  // namespace vth
