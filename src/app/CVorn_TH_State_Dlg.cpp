#include "app/CVorn_TH_State_Dlg.h"

#include <QLabel>
#include <QPainter>

#include "link/Recorder.h"
#include "widgets/SkinBitmap.h"
#include "widgets/UiFonts.h"

namespace vth {

namespace {
// The support line starts this far left of the middle; the condition text ends before it.
constexpr int kSupportTextOffset = 150;
constexpr int kMargin = 6;
}  // namespace

CVorn_TH_State_Dlg::CVorn_TH_State_Dlg(Recorder& app, QWidget* parent)
    : QWidget(parent), m_conditionLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("CVorn_TH_State_Dlg"));
    m_background = LoadSkinBitmap(ReadBackgroundBmp("StateDlgBk"));
    if (m_background.isNull())
        app.notifier().showMessage("加载状态栏区域位图失败!");
    m_conditionLabel->setObjectName(QStringLiteral("conditionLabel"));
    m_conditionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Amber on the dark bar: it has to stand out from the white support line.
    m_conditionLabel->setStyleSheet(QStringLiteral("color: rgb(255, 214, 0);"));
}

QString CVorn_TH_State_Dlg::text() {
    return QStringLiteral("单机版V4.0.9 技术支持：") + QString::fromUtf8(kCompany);
}

void CVorn_TH_State_Dlg::setConditionText(const QString& text) {
    m_conditionLabel->setText(text);
    // The whole text stays readable when the bar cuts it short.
    m_conditionLabel->setToolTip(text);
}

QString CVorn_TH_State_Dlg::conditionText() const {
    return m_conditionLabel->text();
}

void CVorn_TH_State_Dlg::resizeEvent(QResizeEvent* event) {
    m_conditionLabel->setFont(DesignFont(QStringLiteral("宋体"), height() / 2.0));
    m_conditionLabel->setGeometry(kMargin, 0,
                                  std::max(0, width() / 2 - kSupportTextOffset - 2 * kMargin),
                                  height());
    QWidget::resizeEvent(event);
}

void CVorn_TH_State_Dlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_background.isNull())
        p.fillRect(rect(), palette().window());
    else
        DrawStretched(p, rect(), m_background);
    // Half the bar's height in points.
    p.setFont(DesignFont(QStringLiteral("宋体"), height() / 2.0));
    p.setPen(Qt::white);
    p.drawText(QRect(width() / 2 - kSupportTextOffset, height() / 4, width(), height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text());
}

}  // namespace vth
