#include "app/CVorn_TH_State_Dlg.h"

#include <QPainter>

#include "link/Recorder.h"
#include "widgets/SkinBitmap.h"
#include "widgets/UiFonts.h"

namespace vth {

CVorn_TH_State_Dlg::CVorn_TH_State_Dlg(Recorder& app, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CVorn_TH_State_Dlg"));
    m_background = LoadSkinBitmap(ReadBackgroundBmp("StateDlgBk"));
    if (m_background.isNull())
        app.notifier().showMessage("加载状态栏区域位图失败!");
}

QString CVorn_TH_State_Dlg::text() {
    return QStringLiteral("单机版V4.0.9 技术支持：") + QString::fromUtf8(kCompany);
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
    p.drawText(QRect(width() / 2 - 150, height() / 4, width(), height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text());
}

}  // namespace vth
