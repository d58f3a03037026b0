#pragma once

#include "records/RecordExport.h"
#include "records/RecordRowsFrame.h"

class QMenu;

namespace vth {

// The data records page's list frame: the sample list, its query worker, the in-place
// edit check and the operations of the list's menu.
class CVorn_TH_Main_DataRecord_Show_ChildDlg : public RecordRowsFrame<DataRecordRow> {
    Q_OBJECT
public:
    explicit CVorn_TH_Main_DataRecord_Show_ChildDlg(Recorder& app, QWidget* parent = nullptr);

    int selItem() const { return m_nSelItem; }

    // The check of an in-place edit: 1 keeps the new text.
    int OnCellEdited(int row, int column, const QString& text);
    void OnRightClick(int row, const QPoint& globalPos);
    void OnDeleteSelected();
    void OnDeleteRange();
    void OnDeleteAll();
    void OnAddData();
    void OnImportExcel();

    void OnExport() override;
    void OnPrint() override;

protected:
    BoundQuery buildQuery(const QueryRequest& request) const override;
    Runner::Decoder decoder(std::shared_ptr<const PointSnapshot> points) const override;
    bool isSeveralPoints(const QueryRequest& request) const override;

private:
    // A copy of the rows as listed, for a worker to make the cell texts from.
    ExportList listToExport() const;

    int m_nSelItem = -1;
};

}  // namespace vth
