#pragma once

#include <QDialog>
#include <functional>

#include "settings/AlarmSheetSaver.h"

class QPushButton;
class QTabWidget;

namespace vth {

class AlarmSoundPlayer;
class CVorn_TH_AlarmSet_Prop1;
class CVorn_TH_AlarmSet_Prop2;
class CVorn_TH_AlarmSet_Prop3;
class Recorder;

// The alarm settings sheet "报警设置" with its three pages. OK and Apply save the page
// shown at that moment only; OK then restarts the program when a page-3 save of this
// sheet changed the SMS port, and closes. Cancel closes; what was saved stays saved.
class CVorn_TH_AlarmSet_PropSheet : public QDialog {
    Q_OBJECT
public:
    // `restart` is run for a changed SMS port (the program's restart; tests observe it).
    CVorn_TH_AlarmSet_PropSheet(Recorder& app, AlarmSoundPlayer& player,
                                std::function<void()> restart, QWidget* parent = nullptr);

    AlarmPage activePage() const;
    AlarmSheetTexts texts() const;

private:
    void onOk();
    void onApply();
    void focusRefused();

    Recorder& m_app;
    AlarmSheetSaver m_saver;
    std::function<void()> m_restart;
    QTabWidget* m_tabs = nullptr;
    CVorn_TH_AlarmSet_Prop1* m_limits = nullptr;
    CVorn_TH_AlarmSet_Prop2* m_basic = nullptr;
    CVorn_TH_AlarmSet_Prop3* m_sms = nullptr;
};

}  // namespace vth
