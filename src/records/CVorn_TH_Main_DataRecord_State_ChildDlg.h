#pragma once

#include "records/RecordQueryPanel.h"

namespace vth {

// The data records page's query panel: three modes, the points 1..255 by ID.
class CVorn_TH_Main_DataRecord_State_ChildDlg : public RecordQueryPanel {
    Q_OBJECT
public:
    explicit CVorn_TH_Main_DataRecord_State_ChildDlg(Recorder& app, QWidget* parent = nullptr);

protected:
    PanelTimes presetTimes(std::time_t now) const override;
    QueryPanelCheck check(const QueryPanelInput& input) const override;
    void fillSelectors() override;
    RecordTable table() const override;
};

}  // namespace vth
