#include "records/CVorn_TH_Main_DataRecord_Show_ChildDlg.h"

#include "records/RecordMenu.h"

#include <QMenu>
#include <iterator>
#include <memory>
#include <QPointer>

#include "link/Recorder.h"
#include "records/CVorn_TH_DataAddDlg.h"
#include "records/CellEditCheck.h"
#include "records/ExcelImportRun.h"
#include "records/ManualEntry.h"
#include "records/OffWindowThread.h"
#include "records/RecordExportRun.h"
#include "records/RecordPrint.h"
#include "widgets/CEditListCtrl.h"

namespace vth {

namespace {

constexpr int kNameColumn = 2;

QStringList dataHeaders() {
    QStringList headers;
    for (const char* h : kDataHeaders) headers << QString::fromUtf8(h);
    return headers;
}

constexpr RecordMenuItem<CVorn_TH_Main_DataRecord_Show_ChildDlg> kMenuItems[] = {
    {"actDeleteSelected", "删除所选", &CVorn_TH_Main_DataRecord_Show_ChildDlg::OnDeleteSelected},
    {"actDeleteRange", "时间段删除", &CVorn_TH_Main_DataRecord_Show_ChildDlg::OnDeleteRange},
    {"actDeleteAll", "删除全部", &CVorn_TH_Main_DataRecord_Show_ChildDlg::OnDeleteAll},
    {"actAddData", "添加数据", &CVorn_TH_Main_DataRecord_Show_ChildDlg::OnAddData},
    {"actImportExcel", "导入excel数据", &CVorn_TH_Main_DataRecord_Show_ChildDlg::OnImportExcel},
};

}  // namespace

CVorn_TH_Main_DataRecord_Show_ChildDlg::CVorn_TH_Main_DataRecord_Show_ChildDlg(Recorder& app,
                                                                               QWidget* parent)
    : RecordRowsFrame(app, RecordTable::Data, dataHeaders(), &DataCellText, &DataCellColour,
                      {kDataColumnPercent.begin(), kDataColumnPercent.end()}, parent) {
    setObjectName(QStringLiteral("CVorn_TH_Main_DataRecord_Show_ChildDlg"));
    list()->setEditingEnabled(false);
    list()->setCheckCall(
        [this](int row, int column, const QString& text) { return OnCellEdited(row, column, text); });
    connect(list(), &CEditListCtrl::rightClicked, this,
            &CVorn_TH_Main_DataRecord_Show_ChildDlg::OnRightClick);
}

BoundQuery CVorn_TH_Main_DataRecord_Show_ChildDlg::buildQuery(const QueryRequest& request) const {
    return BuildDataQuery(request);
}

RecordRowsFrame<DataRecordRow>::Runner::Decoder CVorn_TH_Main_DataRecord_Show_ChildDlg::decoder(
    std::shared_ptr<const PointSnapshot> points) const {
    return DataRowDecoder(std::move(points));
}

bool CVorn_TH_Main_DataRecord_Show_ChildDlg::isSeveralPoints(const QueryRequest& request) const {
    return request.mode == kSeveralPoints;
}

int CVorn_TH_Main_DataRecord_Show_ChildDlg::OnCellEdited(int row, int column, const QString& text) {
    const CellEditCheck check = CheckCellEdit(column, text.toStdString());
    if (!check.value) {
        m_app.notifier().showMessage(check.message);
        return 0;
    }
    if (row < 0 || static_cast<std::size_t>(row) >= model()->rowsData().size())
        return 0;
    const DataRecordRow r = model()->rowsData()[static_cast<std::size_t>(row)];
    SampleEdit edit;
    edit.id = r.id;
    edit.saveTime = SaveTimeOf(r.time);
    edit.oldTemperature = r.temperature;
    edit.oldHumidity = r.rh;
    // The other value as stored: its cell may show "----".
    edit.temperature = column == kTemperatureColumn ? *check.value : OneDecimal(r.temperature);
    edit.humidity = column == kHumidityColumn ? *check.value : OneDecimal(r.rh);
    const int32_t level = m_app.UserLevel();
    QPointer<CVorn_TH_Main_DataRecord_Show_ChildDlg> self(this);
    const ChangeResult result =
        RunOffWindowThread([&] { return StoreSampleEdit(edit, level, std::time(nullptr)); });
    if (!self)
        return 0;
    if (result.outcome != ChangeOutcome::Done) {
        // The cell goes back to what the database still holds: the list never shows a
        // value that was not stored.
        if (result.outcome == ChangeOutcome::Failed)
            m_app.notifier().showMessage(kEditFailedText);
        return 0;
    }
    DataRecordRow& stored = model()->at(static_cast<std::size_t>(row));
    stored.temperature = static_cast<float>(edit.temperature);
    stored.rh = static_cast<float>(edit.humidity);
    model()->dropEditedTexts(row);
    return 1;
}

void CVorn_TH_Main_DataRecord_Show_ChildDlg::OnRightClick(int row, const QPoint& globalPos) {
    m_nSelItem = row;
    if (m_app.UserLevel() != 2)
        return;
    RunRecordMenu(this, kMenuItems, QStringLiteral("历史数据操作"), QStringLiteral("menuRecords"),
                  globalPos);
}

void CVorn_TH_Main_DataRecord_Show_ChildDlg::OnDeleteSelected() {
    deleteListedRow(m_nSelItem, kDeleteDataQuestion, kNameColumn,
                    [](const DataRecordRow& r) { return ValuePairText(r.temperature, r.rh); });
}

void CVorn_TH_Main_DataRecord_Show_ChildDlg::OnDeleteRange() {
    deleteChosenRange([](const Model& model, const DeleteRange& range) {
        return DataRowsInRange(model.rowsData(), range);
    });
}

void CVorn_TH_Main_DataRecord_Show_ChildDlg::OnDeleteAll() {
    deleteAllRows(kClearDataQuestion);
}

void CVorn_TH_Main_DataRecord_Show_ChildDlg::OnAddData() {
    // The list is not refreshed: added rows show at the next query.
    CVorn_TH_DataAddDlg dlg(m_app, this);
    dlg.exec();
}

void CVorn_TH_Main_DataRecord_Show_ChildDlg::OnImportExcel() {
    // The list is not refreshed: imported rows show at the next query.
    RunImportExcelSamples(this, m_app);
}

ExportList CVorn_TH_Main_DataRecord_Show_ChildDlg::listToExport() const {
    return DataExportList(std::make_shared<const std::vector<DataRecordRow>>(model()->rowsData()),
                          std::make_shared<const PointSnapshot>(model()->points()));
}

void CVorn_TH_Main_DataRecord_Show_ChildDlg::OnExport() {
    RunExportRecords(this, m_app, DataExportPage(), [this] { return listToExport(); });
}

void CVorn_TH_Main_DataRecord_Show_ChildDlg::OnPrint() {
    RunPrintRecords(this, m_app, [this] { return listToExport(); });
}

}  // namespace vth
