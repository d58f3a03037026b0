#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <string>

#include "views/PlanPictureCache.h"
#include "views/PlanSlots.h"

namespace vth::PlaneGraph {

// The plan view: the shown plan's picture stretched over the view, with a marker for
// every point placed on it. It takes no mouse input: presses go through to the page.
class CPlaneGraphControl : public QWidget {
    Q_OBJECT
public:
    explicit CPlaneGraphControl(QWidget* parent = nullptr);

    bool SetPlan(int slot, const std::string& name, const std::string& path) {
        return m_plans.SetPlan(slot, name, path);
    }
    bool AppendPlan(int number, const std::string& name, const std::string& path) {
        return m_plans.AppendPlan(number, name, path);
    }
    bool UpdatePlan(int slot, const std::string& name, const std::string& path) {
        return m_plans.UpdatePlan(slot, name, path);
    }
    bool RemovePlan(int slot) { return m_plans.RemovePlan(slot); }
    void ClearPlans() { m_plans.ClearPlans(); }
    bool AddPointToPlan(int slot, const MonitorPoint* point) {
        return m_plans.AddPointToPlan(slot, point);
    }
    void ClearPoints() { m_plans.ClearPoints(); }
    // Shows plan n (0 for none): its picture is read now, the view repaints.
    void ShowPlan(int n);

    int PlanCount() const { return m_plans.PlanCount(); }
    void SetPlanCount(int count) { m_plans.SetPlanCount(count); }
    int CurrentPlan() const { return m_plans.CurrentPlan(); }
    int PlanNo(int slot) const { return m_plans.PlanNo(slot); }
    const std::string& PlanName(int slot) const { return m_plans.PlanName(slot); }
    const std::string& PlanFilePath(int slot) const { return m_plans.PlanFilePath(slot); }
    // The warning drawn on the plan, empty normally.
    const std::string& Message() const { return m_plans.Message(); }

    PlanSlots& planSlots() { return m_plans; }
    const PlanSlots& planSlots() const { return m_plans; }
    // Pictures decoded and stretched so far, plans and the white one together; and the
    // paints. For the tests.
    int decodeCount() const { return m_picture.decodeCount() + m_white.decodeCount(); }
    int scaleCount() const { return m_picture.scaleCount() + m_white.scaleCount(); }
    int paintCount() const { return m_paints; }

    // The view as it paints itself, at its size.
    QImage renderPlan();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Judges the shown plan's file again and takes its picture (decoded only when new).
    const QImage& refreshPicture();
    void drawMarkers(QPainter& p) const;

    QRect m_rcClient;
    // Apart, so a plan picture that cannot be read and the white one standing in for it
    // do not push each other out at every paint.
    PlanPictureCache m_picture;
    PlanPictureCache m_white;
    PlanSlots m_plans;
    int m_paints = 0;
};

}  // namespace vth::PlaneGraph
