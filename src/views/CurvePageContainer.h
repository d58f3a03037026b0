#pragma once

#include <QWidget>

namespace vth {

class CurvePanel;

// A curve page: the chart frame on the left and the control panel at the right edge,
// a strip of one pixel until the mouse rests on it, then 250 pixels wide.
class CurvePageContainer : public QWidget {
    Q_OBJECT
public:
    explicit CurvePageContainer(QWidget* parent = nullptr);

    bool expanded() const { return m_expanded; }
    void LayoutChildren(bool expanded);

protected:
    // Called by the page once both children exist.
    void setChildren(QWidget* frame, CurvePanel* panel);
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_frame = nullptr;
    CurvePanel* m_panel = nullptr;
    bool m_expanded = false;
};

}  // namespace vth
