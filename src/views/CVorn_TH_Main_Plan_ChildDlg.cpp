#include "views/CVorn_TH_Main_Plan_ChildDlg.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "link/Recorder.h"
#include "views/CPlaneGraphControl.h"
#include "views/CVorn_TH_PlaneManageDlg.h"
#include "views/CVorn_TH_PlanTHIdAddDlg.h"
#include "views/CVorn_TH_PlanTHIdManageDlg.h"
#include "views/PlanStore.h"
#include "views/PlanTexts.h"

namespace vth {

using namespace PlaneGraph;

namespace {

QRect toQRect(const PixelRect& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.width(), r.height()));
}

}  // namespace

CVorn_TH_Main_Plan_ChildDlg::CVorn_TH_Main_Plan_ChildDlg(Recorder& app, QWidget* parent)
    : QWidget(parent), m_app(app) {
    setObjectName(QStringLiteral("CVorn_TH_Main_Plan_ChildDlg"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_crBack);
    setPalette(pal);

    m_planCtrl = new CPlaneGraphControl(this);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("planContextMenu"));
    m_menu->setTitle(QStringLiteral("平面图右键菜单"));
    const struct {
        const char* name;
        const char* text;
        void (CVorn_TH_Main_Plan_ChildDlg::*handler)();
    } items[] = {
        {"actPrevPlan", "上一张", &CVorn_TH_Main_Plan_ChildDlg::OnPrevPlan},
        {"actNextPlan", "下一张", &CVorn_TH_Main_Plan_ChildDlg::OnNextPlan},
        {"actPlanManage", "平面图管理", &CVorn_TH_Main_Plan_ChildDlg::OnPlanManage},
        {"actPointManage", "监测点管理", &CVorn_TH_Main_Plan_ChildDlg::OnPointManage},
        {"actPointInsert", "插入监测点", &CVorn_TH_Main_Plan_ChildDlg::OnPointInsert},
    };
    for (const auto& item : items) {
        QAction* a = m_menu->addAction(QString::fromUtf8(item.text));
        a->setObjectName(QString::fromUtf8(item.name));
        connect(a, &QAction::triggered, this, item.handler);
    }

    m_repaint = new QTimer(this);
    m_repaint->setSingleShot(true);
    m_repaint->setInterval(kRepaintIntervalMs);
    connect(m_repaint, &QTimer::timeout, m_planCtrl, qOverload<>(&QWidget::update));

    LoadPlacements();
}

void CVorn_TH_Main_Plan_ChildDlg::LoadPlans() {
    const PlanRowsRead read = ReadPlans();
    if (read.outcome == PlanDbOutcome::Failed) {
        m_app.notifier().showMessage(kLoadPlansFailedText);
        return;
    }
    if (read.outcome == PlanDbOutcome::NoConnection)
        m_app.notifier().showMessage(kLoadPlansNoConnectionText);
    m_planCtrl->ClearPlans();
    for (const PlanRow& row : read.rows) m_planCtrl->SetPlan(row.id - 1, row.name, row.path);
    const int count = static_cast<int>(read.rows.size());
    m_planCtrl->SetPlanCount(count);
    m_planCtrl->ShowPlan(count > 0 ? 1 : 0);
}

void CVorn_TH_Main_Plan_ChildDlg::LoadPlacements() {
    const PlacementsRead read = ReadPlacements();
    if (read.outcome == PlanDbOutcome::NoConnection) {
        m_app.notifier().showMessage(kLoadPlacementsNoConnectionText);
        return;
    }
    if (read.outcome == PlanDbOutcome::Failed) {
        m_app.notifier().showMessage(kLoadPlacementsFailedText);
        return;
    }
    m_planCtrl->ClearPoints();
    ApplyPlacements(m_planCtrl->planSlots(), m_app.points(), read.rows);
    m_planCtrl->update();
}

void CVorn_TH_Main_Plan_ChildDlg::onPointChanged(int pointIndex) {
    if (pointIndex < 0 || pointIndex >= kMaxPoints || !isVisible())
        return;
    const MonitorPoint* point = &m_app.points()[static_cast<std::size_t>(pointIndex)];
    if (!m_planCtrl->planSlots().ShowsPoint(point) || m_repaint->isActive())
        return;
    m_repaint->start();
    ++m_repaintsScheduled;
}

bool CVorn_TH_Main_Plan_ChildDlg::repaintPending() const {
    return m_repaint->isActive();
}

void CVorn_TH_Main_Plan_ChildDlg::showStep(const PlanStep& step) {
    if (!step.message.empty()) {
        m_app.notifier().showMessage(step.message, kNoticeCaption);
        return;
    }
    if (step.plan != m_planCtrl->CurrentPlan())
        m_planCtrl->ShowPlan(step.plan);
}

void CVorn_TH_Main_Plan_ChildDlg::OnPrevPlan() {
    showStep(PrevPlan(m_planCtrl->CurrentPlan()));
}

void CVorn_TH_Main_Plan_ChildDlg::OnNextPlan() {
    showStep(NextPlan(m_planCtrl->CurrentPlan(), m_planCtrl->PlanCount()));
}

void CVorn_TH_Main_Plan_ChildDlg::OnPlanManage() {
    CVorn_TH_PlaneManageDlg dlg(*this, window());
    dlg.exec();
}

void CVorn_TH_Main_Plan_ChildDlg::OnPointManage() {
    CVorn_TH_PlanTHIdManageDlg dlg(*this, window());
    dlg.exec();
}

void CVorn_TH_Main_Plan_ChildDlg::OnPointInsert() {
    CVorn_TH_PlanTHIdAddDlg dlg(*this, window());
    dlg.exec();
}

void CVorn_TH_Main_Plan_ChildDlg::placeFrame() {
    m_rcClient = rect();
    const PixelRect frame = PlanFrameRect(m_rcClient.width(), m_rcClient.height());
    m_frame = frame;
    m_rcFrame = toQRect(frame);
    // The page ends at its rounded frame (one pixel more to the right and below).
    QPainterPath outline;
    outline.addRoundedRect(QRectF(m_rcFrame.adjusted(0, 0, 1, 1)), kFrameCornerDiameter / 2.0,
                           kFrameCornerDiameter / 2.0);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    m_planCtrl->setGeometry(toQRect(PlanViewRect(frame)));
}

void CVorn_TH_Main_Plan_ChildDlg::showEvent(QShowEvent* event) {
    if (m_firstPaint) {
        m_firstPaint = false;
        placeFrame();
        LoadPlans();
    }
    QWidget::showEvent(event);
}

void CVorn_TH_Main_Plan_ChildDlg::resizeEvent(QResizeEvent* event) {
    if (!m_firstPaint)
        placeFrame();
    QWidget::resizeEvent(event);
}

void CVorn_TH_Main_Plan_ChildDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_crBorder, kFramePenWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(m_rcFrame, kFrameCornerDiameter / 2.0, kFrameCornerDiameter / 2.0);
}

void CVorn_TH_Main_Plan_ChildDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    m_ptMenu = MenuPointInView(at.x(), at.y(), m_frame);
    m_menu->popup(event->globalPosition().toPoint());
}

}  // namespace vth
