#pragma once

#include <QWidget>

#include "app/QtNotifier.h"
#include "link/Recorder.h"

namespace vth {

class AlarmBanner;
class CVorn_TH_Title_Dlg;
class CVorn_TH_Btn_Dlg;
class CVorn_TH_Main_Dlg;
class CVorn_TH_State_Dlg;
class TtyDeviceMonitor;

// The main window: borderless over the screen's work area, with the title bar on top,
// the button bar on the left, the pages in the rest and the status bar at the bottom.
// Making it runs the start-up: settings, database files, the node link; the pages follow
// at its first showing.
class CVorn_TH_RecorderDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 130;
    static constexpr int kButtonBarWidth = 200;
    static constexpr int kStatusHeight = 20;

    // Messages and questions go to `operatorSink` instead of message boxes when given
    // (tests answer them there).
    explicit CVorn_TH_RecorderDlg(Notifier* operatorSink = nullptr, QWidget* parent = nullptr);
    ~CVorn_TH_RecorderDlg() override;

    Recorder& app() { return m_app; }
    QtNotifier& notifier() { return m_notifier; }
    CVorn_TH_Title_Dlg* titleBar() const { return m_title; }
    CVorn_TH_Btn_Dlg* buttonBar() const { return m_buttons; }
    CVorn_TH_Main_Dlg* pageContainer() const { return m_main; }
    CVorn_TH_State_Dlg* statusBar() const { return m_state; }
    AlarmBanner* alarmBanner() const { return m_alarmBanner; }

    // Shows page 132…137 and marks its button; other numbers change nothing.
    void ShowPage(int templateId);
    // The exit button: asks, and on Yes closes the link and ends the event loop.
    void OnExit();

signals:
    void exitConfirmed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAreas();

    QtNotifier m_notifier;  // before m_app: the link's threads use it until they end
    Recorder m_app;
    CVorn_TH_Title_Dlg* m_title = nullptr;
    CVorn_TH_Btn_Dlg* m_buttons = nullptr;
    CVorn_TH_Main_Dlg* m_main = nullptr;
    CVorn_TH_State_Dlg* m_state = nullptr;
    TtyDeviceMonitor* m_devices = nullptr;
    AlarmBanner* m_alarmBanner = nullptr;
};

}  // namespace vth
