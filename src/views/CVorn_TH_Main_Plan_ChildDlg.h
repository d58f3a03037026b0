#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include "views/PlanPageLayout.h"

class QMenu;
class QTimer;

namespace vth {

class Recorder;

namespace PlaneGraph {
class CPlaneGraphControl;
struct PlanStep;
}  // namespace PlaneGraph

// The floor plan page: one plan at a time in a framed view, markers for the points placed
// on it, and a context menu to step through the plans and open the plan and point
// dialogs. Markers follow the link: a change of a point on the shown plan repaints the
// view, at most a few times a second.
class CVorn_TH_Main_Plan_ChildDlg : public QWidget {
    Q_OBJECT
public:
    // Changes arriving closer together than this share one repaint.
    static constexpr int kRepaintIntervalMs = 250;

    CVorn_TH_Main_Plan_ChildDlg(Recorder& app, QWidget* parent = nullptr);

    Recorder& app() { return m_app; }
    PlaneGraph::CPlaneGraphControl* planView() const { return m_planCtrl; }
    QMenu* contextMenu() const { return m_menu; }
    // Where the context menu was last opened, in the plan view's coordinates.
    PlaneGraph::ViewPoint menuPoint() const { return m_ptMenu; }
    QRect frameRect() const { return m_rcFrame; }

    // Plans from PlaneGraph; shows plan 1, or none when there is no plan.
    void LoadPlans();
    // Placements from Monitor_ID into the point records and the plans' point lists. A
    // failed read keeps the lists as they were.
    void LoadPlacements();

    // The link's notification, on the window thread.
    void onPointChanged(int pointIndex);
    bool repaintPending() const;
    // Repaints asked for by point changes so far; changes that share one count once.
    int repaintsScheduled() const { return m_repaintsScheduled; }

    // The context menu's commands.
    void OnPrevPlan();
    void OnNextPlan();
    void OnPlanManage();
    void OnPointManage();
    void OnPointInsert();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void placeFrame();
    void showStep(const PlaneGraph::PlanStep& step);

    Recorder& m_app;
    QRect m_rcClient;
    QRect m_rcFrame;
    PixelRect m_frame;  // the same, for the view's coordinates
    const QColor m_crBack{229, 229, 229};
    const QColor m_crBorder{51, 110, 143};
    PlaneGraph::CPlaneGraphControl* m_planCtrl = nullptr;
    PlaneGraph::ViewPoint m_ptMenu;
    QMenu* m_menu = nullptr;
    QTimer* m_repaint = nullptr;
    int m_repaintsScheduled = 0;
    bool m_firstPaint = true;
};

}  // namespace vth
