#include "app/CVorn_TH_Title_Dlg.h"

#include <QPainter>
#include <ctime>

#include "link/Recorder.h"
#include "widgets/CIconButton.h"
#include "widgets/IconArt.h"
#include "widgets/SkinBitmap.h"
#include "widgets/UiFonts.h"

namespace vth {

namespace {
constexpr int kButtonSize = 40;
constexpr double kTextPt = 9.0;
}  // namespace

CVorn_TH_Title_Dlg::CVorn_TH_Title_Dlg(Recorder& app, QWidget* parent)
    : QWidget(parent), m_app(app) {
    setObjectName(QStringLiteral("CVorn_TH_Title_Dlg"));
    // No message when it is missing: the title bar simply keeps the plain background.
    m_background = LoadSkinBitmap(ReadBackgroundBmp("TitleDlgBk"));

    m_btnMin = new CIconButton(this);
    m_btnMin->setObjectName(QStringLiteral("btnMinimize"));
    m_btnMin->setToolTip(QStringLiteral("最小化"));
    m_btnMin->setIcons(art::MinimizeButton());
    m_btnExit = new CIconButton(this);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    m_btnExit->setToolTip(QStringLiteral("退出"));
    m_btnExit->setIcons(art::ExitButton());
    connect(m_btnMin, &QAbstractButton::clicked, this, &CVorn_TH_Title_Dlg::minimizeRequested);
    connect(m_btnExit, &QAbstractButton::clicked, this, &CVorn_TH_Title_Dlg::exitRequested);

    m_timer.setObjectName(QStringLiteral("clockTimer"));
    connect(&m_timer, &QTimer::timeout, this, [this] { update(m_clockBox); });
    m_timer.start(1000);
}

QString CVorn_TH_Title_Dlg::clockText() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "今天是： %Y/%m/%d %H:%M:%S", &local);
    return QString::fromUtf8(buf);
}

QString CVorn_TH_Title_Dlg::userText() const {
    switch (m_app.UserLevel()) {
        case 1:
            return QStringLiteral("用户类型： 管理员");
        case 2:
            return QStringLiteral("用户类型： 高级管理员");
        default:
            return QStringLiteral("用户类型： 普通用户");
    }
}

void CVorn_TH_Title_Dlg::refreshUser() {
    update(m_userBox);
}

void CVorn_TH_Title_Dlg::showEvent(QShowEvent* event) {
    if (!m_placed)
        placeItems();
    QWidget::showEvent(event);
}

// Done once, at the first showing, from the size the bar has then.
void CVorn_TH_Title_Dlg::placeItems() {
    m_placed = true;
    const int w = width();
    const int h = height();
    const int x = static_cast<int>(0.186 * w);
    const int y = static_cast<int>(0.84 * h);
    const int bottom = static_cast<int>(0.952 * h);
    m_clockBox = QRect(x, y, 180, bottom - y);
    m_userBox = QRect(x + 210, y, 130, bottom - y);
    m_btnMin->setGeometry(w - 97, 40, kButtonSize, kButtonSize);
    m_btnExit->setGeometry(w - 55, 40, kButtonSize, kButtonSize);
}

void CVorn_TH_Title_Dlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_background.isNull())
        p.fillRect(rect(), palette().window());
    else
        DrawStretched(p, rect(), m_background);
    p.setFont(DesignFont(QStringLiteral("宋体"), kTextPt));
    p.setPen(Qt::white);
    // Texts may run past their repaint boxes; only the boxes are repainted on change.
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    p.drawText(QRect(m_clockBox.topLeft(), QSize(400, 40)), flags, clockText());
    p.drawText(QRect(m_userBox.topLeft(), QSize(400, 40)), flags, userText());
}

}  // namespace vth
