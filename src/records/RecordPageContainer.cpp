#include "records/RecordPageContainer.h"

#include <QHideEvent>
#include <algorithm>

#include "records/RecordListFrame.h"
#include "records/RecordQueryPanel.h"

namespace vth {

RecordPageContainer::RecordPageContainer(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void RecordPageContainer::setChildren(RecordListFrame* frame, RecordQueryPanel* panel) {
    m_frame = frame;
    m_panel = panel;
    connect(panel, &RecordQueryPanel::slideOutRequested, this, [this] { applyLayout(true); });
    connect(panel, &RecordQueryPanel::slideInRequested, this, [this] { applyLayout(false); });
    connect(panel, &RecordQueryPanel::queryRequested, frame, &RecordListFrame::runQuery);
    connect(panel, &RecordQueryPanel::exportRequested, frame, &RecordListFrame::OnExport);
    connect(panel, &RecordQueryPanel::printRequested, frame, &RecordListFrame::OnPrint);
    connect(frame, &RecordListFrame::busyChanged, panel,
            [panel](bool busy) { panel->setQueryEnabled(!busy); });
    applyLayout(false);
}

void RecordPageContainer::applyLayout(bool expanded) {
    m_expanded = expanded;
    if (!m_frame || !m_panel)
        return;
    const QRect r = rect();
    const int strip = expanded ? kSlidOutWidth : kSlidInWidth;
    m_frame->setGeometry(r.left(), r.top(), std::max(0, r.width() - strip), r.height());
    m_panel->setGeometry(r.right() - strip + 1, r.top(), strip, r.height());
}

void RecordPageContainer::showEvent(QShowEvent* event) {
    applyLayout(m_expanded);
    QWidget::showEvent(event);
}

void RecordPageContainer::hideEvent(QHideEvent* event) {
    // Leaving the page, not the window being minimised.
    if (m_frame && !event->spontaneous())
        m_frame->stopQuery();
    QWidget::hideEvent(event);
}

void RecordPageContainer::resizeEvent(QResizeEvent* event) {
    applyLayout(m_expanded);
    QWidget::resizeEvent(event);
}

}  // namespace vth
