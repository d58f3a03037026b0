#pragma once

#include "records/RecordQueryPanel.h"

namespace vth {

// The alarm records page's query panel: two modes, the mains events and the points served.
class CVorn_TH_Main_AlarmRecord_State_ChildDlg : public RecordQueryPanel {
    Q_OBJECT
public:
    explicit CVorn_TH_Main_AlarmRecord_State_ChildDlg(Recorder& app, QWidget* parent = nullptr);

protected:
    PanelTimes presetTimes(std::time_t now) const override;
    QueryPanelCheck check(const QueryPanelInput& input) const override;
    void fillSelectors() override;
    RecordTable table() const override;
};

}  // namespace vth
