#include "app/CVorn_TH_RecorderDlg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

#include "app/AlarmBanner.h"
#include "app/CVorn_TH_Btn_Dlg.h"
#include "app/CVorn_TH_Main_Dlg.h"
#include "app/CVorn_TH_State_Dlg.h"
#include "app/CVorn_TH_Title_Dlg.h"
#include "app/TtyDeviceMonitor.h"
#include "widgets/IconArt.h"

namespace vth {

CVorn_TH_RecorderDlg::CVorn_TH_RecorderDlg(Notifier* operatorSink, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_notifier(operatorSink),
      m_app(m_notifier) {
    setObjectName(QStringLiteral("CVorn_TH_RecorderDlg"));
    m_notifier.setDialogParent(this);
    setWindowIcon(art::AppIcon());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());

    m_title = new CVorn_TH_Title_Dlg(m_app, this);
    m_buttons = new CVorn_TH_Btn_Dlg(m_app, this);
    m_main = new CVorn_TH_Main_Dlg(m_app, this);
    m_state = new CVorn_TH_State_Dlg(m_app, this);
    m_alarmBanner = new AlarmBanner(m_app, nullptr, this);
    placeAreas();

    connect(m_title, &CVorn_TH_Title_Dlg::minimizeRequested, this, &QWidget::showMinimized);
    connect(m_title, &CVorn_TH_Title_Dlg::exitRequested, this, &CVorn_TH_RecorderDlg::OnExit);
    connect(m_buttons, &CVorn_TH_Btn_Dlg::pageRequested, this, &CVorn_TH_RecorderDlg::ShowPage);
    connect(m_alarmBanner, &AlarmBanner::shownChanged, this, [this] { placeAreas(); });
    connect(m_buttons, &CVorn_TH_Btn_Dlg::userSwitched, m_title, &CVorn_TH_Title_Dlg::refreshUser);
    connect(m_buttons, &CVorn_TH_Btn_Dlg::userSwitched, m_main, &CVorn_TH_Main_Dlg::onUserSwitched);
    connect(&m_notifier, &QtNotifier::pointRepaintRequested, m_main,
            &CVorn_TH_Main_Dlg::onPointChanged);
    connect(&m_notifier, &QtNotifier::tileBindRequested, m_main, &CVorn_TH_Main_Dlg::onTileBound);
    connect(&m_notifier, &QtNotifier::conditionTextChanged, m_state,
            &CVorn_TH_State_Dlg::setConditionText);

    // A settings value the program would not take silently is named on standard error.
    for (const std::string& warning : m_app.LoadSettings())
        std::fprintf(stderr, "%s\n", warning.c_str());
    setWindowTitle(QString::fromStdString(m_app.settings().MonitorName));
    m_app.PrepareDatabases();
    m_app.OpenLink();
    m_devices = new TtyDeviceMonitor([this] { m_app.link().OnDeviceChange(); }, this);
}

CVorn_TH_RecorderDlg::~CVorn_TH_RecorderDlg() {
    // Release any link thread waiting on a message before joining it; then the areas go
    // status bar first and title bar last, while the Recorder they use still exists.
    m_notifier.closeDown();
    m_app.Shutdown();
    delete m_alarmBanner;
    delete m_devices;
    delete m_state;
    delete m_main;
    delete m_buttons;
    delete m_title;
}

void CVorn_TH_RecorderDlg::placeAreas() {
    const int w = width();
    const int h = height();
    m_title->setGeometry(0, 0, w, kTitleHeight);
    m_buttons->setGeometry(0, kTitleHeight, kButtonBarWidth, h - kStatusHeight - kTitleHeight);
    // While alarms last the banner takes the foot of the page area, so it hides nothing.
    const int banner = m_alarmBanner->isHidden() ? 0 : AlarmBanner::kHeight;
    m_main->setGeometry(kButtonBarWidth, kTitleHeight, w - kButtonBarWidth,
                        h - kStatusHeight - kTitleHeight - banner);
    m_state->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    m_alarmBanner->setGeometry(kButtonBarWidth, h - kStatusHeight - banner, w - kButtonBarWidth,
                               AlarmBanner::kHeight);
}

void CVorn_TH_RecorderDlg::resizeEvent(QResizeEvent* event) {
    placeAreas();
    QWidget::resizeEvent(event);
}

void CVorn_TH_RecorderDlg::ShowPage(int templateId) {
    if (m_main->ShowPage(templateId))
        m_buttons->setCurrentPage(templateId);
}

void CVorn_TH_RecorderDlg::OnExit() {
    if (!m_notifier.askYesNo("确定要退出吗？", "提示"))
        return;
    m_notifier.closeDown();
    m_app.Shutdown();
    emit exitConfirmed();
    QCoreApplication::quit();
}

}  // namespace vth
