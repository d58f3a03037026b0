#include "app/CVorn_TH_Btn_Dlg.h"

#include <QPainter>
#include <QPushButton>

#include "alarm/QtAlarmSoundPlayer.h"
#include "app/RestartProgram.h"
#include "link/Recorder.h"
#include "records/CVorn_TH_AuditLogDlg.h"
#include "settings/CVorn_TH_AlarmSet_PropSheet.h"
#include "settings/CVorn_TH_EquipManger_Dlg.h"
#include "settings/CVorn_TH_OneKeyFun_Dlg.h"
#include "settings/CVorn_TH_UserManger_Dlg.h"
#include "widgets/CIconButton.h"
#include "widgets/IconArt.h"
#include "widgets/SkinBitmap.h"

namespace vth {

namespace {
// Top to bottom; 1004 (alarm records) exists but stays hidden.
constexpr int kOrder[] = {1000, 1001, 1002, 1003, 1005, 1006, 1007, 1009, 1008};
constexpr int kFirstButton = 1000;
constexpr int kLastButton = 1009;
constexpr int kLastPageButton = 1005;
constexpr int kFirstPage = 132;
}  // namespace

int CVorn_TH_Btn_Dlg::pageOfButton(int id) {
    return (id >= kFirstButton && id <= kLastPageButton) ? kFirstPage + (id - kFirstButton) : 0;
}

CVorn_TH_Btn_Dlg::CVorn_TH_Btn_Dlg(Recorder& app, QWidget* parent) : QWidget(parent), m_app(app) {
    setObjectName(QStringLiteral("CVorn_TH_Btn_Dlg"));
    m_background = LoadSkinBitmap(ReadBackgroundBmp("BtnDlgBk"));
    if (m_background.isNull())
        app.notifier().showMessage("加载按钮区域位图失败!");

    for (int id = kFirstButton; id <= kLastButton; ++id) {
        auto* b = new CIconButton(this);
        b->setObjectName(QStringLiteral("btn%1").arg(id));
        b->setToolTip(QString::fromUtf8(art::NavButtonLabel(id)));
        b->resize(art::kNavButtonWidth, art::kNavButtonHeight);
        connect(b, &QAbstractButton::clicked, this, [this, id] { onButton(id); });
        m_buttons[id] = b;
    }
    m_buttons[1004]->hide();
    // Beyond the design's buttons: a plain text button in the bar's colours.
    m_audit = new QPushButton(QStringLiteral("审计记录"), this);
    m_audit->setObjectName(QStringLiteral("btnAuditLog"));
    m_audit->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,28); border: 1px solid "
        "rgba(255,255,255,90); border-radius: 6px; } QPushButton:hover { color: rgb(51,110,143); "
        "background: rgb(240,240,240); }"));
    m_audit->resize(art::kNavButtonWidth, art::kNavButtonHeight);
    connect(m_audit, &QAbstractButton::clicked, this, [this] {
        if (permitted(2))
            CVorn_TH_AuditLogDlg(m_app, window()).exec();
    });
    setCurrentPage(kFirstPage);
}

CIconButton* CVorn_TH_Btn_Dlg::button(int id) const {
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CVorn_TH_Btn_Dlg::setCurrentPage(int templateId) {
    for (auto [id, b] : m_buttons) {
        const QPixmap lit = art::NavButton(id, true);
        if (pageOfButton(id) == templateId) {
            m_current = id;
            b->setIcons(lit);
        } else {
            b->setIcons(lit, art::NavButton(id, false));
        }
    }
}

bool CVorn_TH_Btn_Dlg::permitted(int lowestLevel) {
    if (m_app.UserLevel() >= lowestLevel && m_app.UserLevel() <= 2)
        return true;
    m_app.notifier().showMessage("登录相关权限用户才能进行该操作！", "没有权限！");
    return false;
}

void CVorn_TH_Btn_Dlg::onButton(int id) {
    if (const int page = pageOfButton(id)) {
        emit pageRequested(page);
        return;
    }
    switch (id) {
        case 1006:
            if (permitted())
                CVorn_TH_EquipManger_Dlg(m_app, [this] { RestartProgram(m_app.notifier()); },
                                         window())
                    .exec();
            break;
        case 1007:
            if (permitted()) {
                QtAlarmSoundPlayer player(m_app.notifier());
                CVorn_TH_AlarmSet_PropSheet(m_app, player,
                                            [this] { RestartProgram(m_app.notifier()); }, window())
                    .exec();
                // What the sheet stored (apply, OK or its own buttons) holds from now on.
                m_app.RefreshSms();
            }
            break;
        case 1008: {
            CVorn_TH_UserManger_Dlg dlg(m_app, window());
            connect(&dlg, &CVorn_TH_UserManger_Dlg::userSwitched, this,
                    &CVorn_TH_Btn_Dlg::userSwitched);
            dlg.exec();
            break;
        }
        case 1009:
            CVorn_TH_OneKeyFun_Dlg(m_app, window()).exec();
            break;
        default:
            break;
    }
}

void CVorn_TH_Btn_Dlg::showEvent(QShowEvent* event) {
    if (!m_placed)
        placeButtons();
    QWidget::showEvent(event);
}

// Once, from the height the bar has at its first showing.
void CVorn_TH_Btn_Dlg::placeButtons() {
    m_placed = true;
    const int top = 20 + static_cast<int>(0.085 * height());
    int y = top;
    for (int id : kOrder) {
        m_buttons[id]->move(39, y);
        y += 40;
    }
    m_buttons[1004]->move(39, y);  // hidden
    m_audit->move(39, y);
}

void CVorn_TH_Btn_Dlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_background.isNull())
        p.fillRect(rect(), palette().window());
    else
        DrawStretched(p, rect(), m_background);
}

}  // namespace vth
