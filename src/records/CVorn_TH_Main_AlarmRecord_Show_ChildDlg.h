#pragma once

#include <QTimer>

#include "records/RecordExport.h"
#include "records/RecordRowsFrame.h"

class QMenu;

namespace vth {

// The alarm records page's list frame: the event list, its query worker and the
// operations of the list's menu. After each query the query button stays disabled for
// five more seconds.
class CVorn_TH_Main_AlarmRecord_Show_ChildDlg : public RecordRowsFrame<AlarmRecordRow> {
    Q_OBJECT
public:
    static constexpr int kReenableDelayMs = 5000;

    explicit CVorn_TH_Main_AlarmRecord_Show_ChildDlg(Recorder& app, QWidget* parent = nullptr);

    int selItem() const { return m_nSelItem; }
    QTimer* reenableTimer() { return &m_reenable; }

    void OnRightClick(int row, const QPoint& globalPos);
    void OnDeleteSelected();
    void OnDeleteRange();
    void OnDeleteAll();
    void OnAddMainsAlarm();

    void OnExport() override;
    void OnPrint() override;

protected:
    BoundQuery buildQuery(const QueryRequest& request) const override;
    Runner::Decoder decoder(std::shared_ptr<const PointSnapshot> points) const override;
    bool isSeveralPoints(const QueryRequest& request) const override;
    void queryStarting() override;
    void queryEnded() override;

private:
    // A copy of the rows as listed, for a worker to make the cell texts from.
    ExportList listToExport() const;

    QTimer m_reenable;
    int m_nSelItem = -1;
};

}  // namespace vth
