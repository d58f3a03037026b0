#include "records/RecordListFrame.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

#include "widgets/CEditListCtrl.h"

namespace vth {

namespace {
const QColor kFrameColour(51, 110, 143);
constexpr int kFramePen = 3;
constexpr int kCorner = 10;
constexpr int kListInset = 2;
constexpr int kProgressOffset = 24;
}  // namespace

RecordListFrame::RecordListFrame(Recorder& app, std::vector<int> columnPercents, QWidget* parent)
    : QWidget(parent),
      m_app(app),
      m_list(new CEditListCtrl(this)),
      m_progress(new QLabel(this)),
      m_columnPercents(std::move(columnPercents)) {
    m_list->setObjectName(QStringLiteral("listRecords"));
    m_progress->setObjectName(QStringLiteral("labelProgress"));
    m_progress->setAutoFillBackground(true);
    m_progress->setMargin(4);
    m_progress->hide();
}

QRect RecordListFrame::frameRect() const {
    const int w = width();
    const int h = height();
    return QRect(QPoint(w * 1 / 100, h * 3 / 100), QPoint(w * 985 / 1000, h * 98 / 100));
}

void RecordListFrame::placeList() {
    const QRect r = frameRect();
    QPainterPath path;
    path.addRoundedRect(QRectF(r).adjusted(0, 0, 1, 1), kCorner / 2.0, kCorner / 2.0);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    m_list->setGeometry(r.adjusted(kListInset, kListInset, -kListInset, -kListInset));
    placeProgress();
}

void RecordListFrame::placeProgress() {
    const QRect r = frameRect();
    m_progress->adjustSize();
    m_progress->move(r.right() - kProgressOffset - m_progress->width(),
                     r.bottom() - kProgressOffset - m_progress->height());
}

void RecordListFrame::resizeEvent(QResizeEvent* event) {
    placeList();
    QWidget::resizeEvent(event);
}

void RecordListFrame::showEvent(QShowEvent* event) {
    placeList();
    // Column widths are set once, at the first showing.
    if (!m_widthsSet && m_list->model()) {
        m_widthsSet = true;
        m_list->setColumnPercents(m_columnPercents);
    }
    QWidget::showEvent(event);
}

void RecordListFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(kFrameColour, kFramePen));
    p.drawRoundedRect(frameRect(), kCorner / 2.0, kCorner / 2.0);
}

void RecordListFrame::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void RecordListFrame::showProgress(std::size_t rows) {
    m_progress->setText(QStringLiteral("正在查询，已列出 %1 条记录").arg(rows));
    placeProgress();
    m_progress->show();
    m_progress->raise();
}

void RecordListFrame::hideProgress() {
    m_progress->hide();
}

}  // namespace vth
