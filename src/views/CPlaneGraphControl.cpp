#include "views/CPlaneGraphControl.h"

#include <QFontMetrics>
#include <QPainter>

#include "views/PlanMarker.h"
#include "widgets/UiFonts.h"

namespace vth::PlaneGraph {

namespace {

QColor qcolor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Texts are placed by the top-left corner of their first line, as the window system did.
void textAt(QPainter& p, int x, int y, const QString& text) {
    p.drawText(QRect(x, y, 4096, 1024), Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

CPlaneGraphControl::CPlaneGraphControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("planView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPlaneGraphControl::ShowPlan(int n) {
    m_plans.ShowPlan(n);
    refreshPicture();
    update();
}

const QImage& CPlaneGraphControl::refreshPicture() {
    const std::string path = m_plans.ShowPlan(m_plans.CurrentPlan());
    if (path != kWhiteBitmapPath) {
        const QImage& picture = m_picture.picture(path, size());
        if (m_picture.state() == PlanPictureCache::State::Ready)
            return picture;
        if (m_picture.state() == PlanPictureCache::State::Unreadable)
            m_plans.NoteUnreadablePicture();
    }
    return m_white.picture(kWhiteBitmapPath, size());
}

QImage CPlaneGraphControl::renderPlan() {
    m_rcClient = rect();
    QImage canvas(m_rcClient.size(), QImage::Format_RGB32);
    if (canvas.isNull())
        return canvas;
    const QImage& picture = refreshPicture();
    QPainter p(&canvas);
    // No default picture either: the view is white.
    if (picture.isNull())
        p.fillRect(canvas.rect(), Qt::white);
    else
        p.drawImage(0, 0, picture);
    if (m_plans.CurrentPlan() != 0)
        drawMarkers(p);
    return canvas;
}

void CPlaneGraphControl::drawMarkers(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = DesignFont(QString::fromUtf8(marker::kFontFamily), marker::kFontPt);
    p.setFont(font);
    const QFontMetrics metrics(font);

    if (!Message().empty()) {
        p.setPen(qcolor(marker::kMessageColour));
        QString text = QString::fromStdString(Message());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        textAt(p, marker::kMessageX, marker::kMessageY, text);
    }

    for (const MonitorPoint* point : m_plans.ShownPoints()) {
        const PlanMarker m = MakePlanMarker(*point);
        const QColor colour = qcolor(m.colour);
        p.setPen(QPen(colour, 1));
        p.setBrush(colour);
        p.drawEllipse(QRect(m.circle.left, m.circle.top, m.circle.width(), m.circle.height()));
        p.setBrush(Qt::NoBrush);
        textAt(p, m.nameX, m.nameY, QString::fromStdString(m.name));
        if (m.showValues) {
            const QString temp = QString::fromStdString(m.tempText);
            p.setPen(qcolor(m.tempColour));
            textAt(p, m.valuesX, m.valuesY, temp);
            p.setPen(qcolor(m.rhColour));
            textAt(p, m.valuesX + metrics.horizontalAdvance(temp), m.valuesY,
                   QString::fromStdString(m.rhText));
        }
        if (m.showFault) {
            p.setPen(qcolor(m.faultColour));
            textAt(p, m.valuesX, m.valuesY, QString::fromStdString(m.faultText));
        }
    }
}

void CPlaneGraphControl::paintEvent(QPaintEvent*) {
    ++m_paints;
    // Drawn off-screen and copied in one go.
    const QImage canvas = renderPlan();
    QPainter p(this);
    p.drawImage(0, 0, canvas);
}

}  // namespace vth::PlaneGraph

