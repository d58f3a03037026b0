#include "app/CVorn_TH_Main_Dlg.h"

#include "link/Recorder.h"
#include "records/CVorn_TH_Main_AlarmRecord_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_ChildDlg.h"
#include "views/CVorn_TH_Main_HisCurve_ChildDlg.h"
#include "views/CVorn_TH_Main_Plan_ChildDlg.h"
#include "views/CVorn_TH_Main_RealCurve_ChildDlg.h"
#include "views/CVorn_TH_Main_RealData_ChildDlg.h"

namespace vth {

CVorn_TH_Main_Dlg::CVorn_TH_Main_Dlg(Recorder& app, QWidget* parent) : QWidget(parent), m_app(app) {
    setObjectName(QStringLiteral("CVorn_TH_Main_Dlg"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

QWidget* CVorn_TH_Main_Dlg::page(int templateId) const {
    if (templateId < kFirstPage || templateId > kLastPage)
        return nullptr;
    return m_pages[static_cast<std::size_t>(templateId - kFirstPage)];
}

void CVorn_TH_Main_Dlg::showEvent(QShowEvent* event) {
    if (!pagesCreated())
        createPages();
    QWidget::showEvent(event);
}

void CVorn_TH_Main_Dlg::createPages() {
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        QWidget* page = nullptr;
        if (i == 0) {
            m_realData = new CVorn_TH_Main_RealData_ChildDlg(m_app, this);
            page = m_realData;
        } else if (i == 1) {
            m_realCurve = new CVorn_TH_Main_RealCurve_ChildDlg(m_app, this);
            page = m_realCurve;
        } else if (i == 2) {
            m_hisCurve = new CVorn_TH_Main_HisCurve_ChildDlg(m_app, this);
            page = m_hisCurve;
        } else if (i == 3) {
            m_dataRecord = new CVorn_TH_Main_DataRecord_ChildDlg(m_app, this);
            page = m_dataRecord;
        } else if (i == 4) {
            m_alarmRecord = new CVorn_TH_Main_AlarmRecord_ChildDlg(m_app, this);
            page = m_alarmRecord;
        } else {
            m_plan = new CVorn_TH_Main_Plan_ChildDlg(m_app, this);
            page = m_plan;
        }
        page->setGeometry(rect());
        page->hide();
        m_pages[i] = page;
    }
    if (m_pendingTile >= 0)
        m_realData->bindTile(m_pendingTile, m_pendingPoint);
    ShowPage(kFirstPage);
}

bool CVorn_TH_Main_Dlg::ShowPage(int templateId) {
    QWidget* chosen = page(templateId);
    if (!chosen)
        return false;
    for (QWidget* p : m_pages)
        if (p != chosen)
            p->hide();
    chosen->show();
    m_current = templateId;
    return true;
}

void CVorn_TH_Main_Dlg::onPointChanged(int pointIndex) {
    if (m_realData)
        m_realData->onPointChanged(pointIndex);
    if (m_plan)
        m_plan->onPointChanged(pointIndex);
}

void CVorn_TH_Main_Dlg::onUserSwitched(int level) {
    if (m_dataRecord)
        m_dataRecord->onUserSwitched(level);
    if (m_alarmRecord)
        m_alarmRecord->onUserSwitched(level);
}

void CVorn_TH_Main_Dlg::onTileBound(int tileIndex, int pointIndex) {
    if (m_realData) {
        m_realData->bindTile(tileIndex, pointIndex);
        return;
    }
    m_pendingTile = tileIndex;
    m_pendingPoint = pointIndex;
}

}  // namespace vth
