#pragma once

#include "records/RecordPageContainer.h"

namespace vth {

class Recorder;
class CVorn_TH_Main_AlarmRecord_Show_ChildDlg;
class CVorn_TH_Main_AlarmRecord_State_ChildDlg;

// The alarm records page: the events of Alarm_Data, mains events among them.
class CVorn_TH_Main_AlarmRecord_ChildDlg : public RecordPageContainer {
    Q_OBJECT
public:
    explicit CVorn_TH_Main_AlarmRecord_ChildDlg(Recorder& app, QWidget* parent = nullptr);

    CVorn_TH_Main_AlarmRecord_Show_ChildDlg* listFrame() const { return m_show; }
    CVorn_TH_Main_AlarmRecord_State_ChildDlg* queryPanel() const { return m_state; }

    // The restore button is for level 2 only.
    void onUserSwitched(int level);

private:
    CVorn_TH_Main_AlarmRecord_Show_ChildDlg* m_show;
    CVorn_TH_Main_AlarmRecord_State_ChildDlg* m_state;
};

}  // namespace vth
