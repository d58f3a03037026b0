#include "records/CVorn_TH_Main_AlarmRecord_ChildDlg.h"

#include "records/CVorn_TH_Main_AlarmRecord_Show_ChildDlg.h"
#include "records/CVorn_TH_Main_AlarmRecord_State_ChildDlg.h"

namespace vth {

CVorn_TH_Main_AlarmRecord_ChildDlg::CVorn_TH_Main_AlarmRecord_ChildDlg(Recorder& app,
                                                                       QWidget* parent)
    : RecordPageContainer(parent),
      m_show(new CVorn_TH_Main_AlarmRecord_Show_ChildDlg(app, this)),
      m_state(new CVorn_TH_Main_AlarmRecord_State_ChildDlg(app, this)) {
    setObjectName(QStringLiteral("CVorn_TH_Main_AlarmRecord_ChildDlg"));
    setChildren(m_show, m_state);
}

void CVorn_TH_Main_AlarmRecord_ChildDlg::onUserSwitched(int) {
    m_state->refreshForUser();
}

}  // namespace vth
