#pragma once

#include "records/RecordPageContainer.h"

namespace vth {

class Recorder;
class CVorn_TH_Main_DataRecord_Show_ChildDlg;
class CVorn_TH_Main_DataRecord_State_ChildDlg;

// The data records page: the samples of TH_Data for one or several points.
class CVorn_TH_Main_DataRecord_ChildDlg : public RecordPageContainer {
    Q_OBJECT
public:
    explicit CVorn_TH_Main_DataRecord_ChildDlg(Recorder& app, QWidget* parent = nullptr);

    CVorn_TH_Main_DataRecord_Show_ChildDlg* listFrame() const { return m_show; }
    CVorn_TH_Main_DataRecord_State_ChildDlg* queryPanel() const { return m_state; }

    // In-place editing is for level 2 only; the restore button too.
    void onUserSwitched(int level);

private:
    CVorn_TH_Main_DataRecord_Show_ChildDlg* m_show;
    CVorn_TH_Main_DataRecord_State_ChildDlg* m_state;
};

}  // namespace vth
