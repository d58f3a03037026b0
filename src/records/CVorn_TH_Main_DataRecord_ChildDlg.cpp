#include "records/CVorn_TH_Main_DataRecord_ChildDlg.h"

#include "records/CVorn_TH_Main_DataRecord_Show_ChildDlg.h"
#include "records/CVorn_TH_Main_DataRecord_State_ChildDlg.h"
#include "widgets/CEditListCtrl.h"

namespace vth {

CVorn_TH_Main_DataRecord_ChildDlg::CVorn_TH_Main_DataRecord_ChildDlg(Recorder& app, QWidget* parent)
    : RecordPageContainer(parent),
      m_show(new CVorn_TH_Main_DataRecord_Show_ChildDlg(app, this)),
      m_state(new CVorn_TH_Main_DataRecord_State_ChildDlg(app, this)) {
    setObjectName(QStringLiteral("CVorn_TH_Main_DataRecord_ChildDlg"));
    setChildren(m_show, m_state);
}

void CVorn_TH_Main_DataRecord_ChildDlg::onUserSwitched(int level) {
    m_show->list()->setEditingEnabled(level == 2);
    m_state->refreshForUser();
}

}  // namespace vth
