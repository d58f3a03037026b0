#include "records/CVorn_TH_Main_AlarmRecord_Show_ChildDlg.h"

#include "records/RecordMenu.h"

#include <QMenu>
#include <iterator>
#include <memory>

#include "records/CVorn_TH_AlarmDataAddDlg.h"
#include "records/ManualEntry.h"
#include "records/RecordExportRun.h"
#include "records/RecordPrint.h"

namespace vth {

namespace {

const QColor kAlarmText(230, 230, 230);
constexpr int kNameColumn = 1;

QStringList alarmHeaders() {
    QStringList headers;
    for (const char* h : kAlarmHeaders) headers << QString::fromUtf8(h);
    return headers;
}

constexpr RecordMenuItem<CVorn_TH_Main_AlarmRecord_Show_ChildDlg> kMenuItems[] = {
    {"actDeleteSelected", "删除所选", &CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnDeleteSelected},
    {"actDeleteRange", "时间段删除", &CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnDeleteRange},
    {"actDeleteAll", "删除全部", &CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnDeleteAll},
    {"actAddMainsAlarm", "添加市电报警",
     &CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnAddMainsAlarm},
};

}  // namespace

CVorn_TH_Main_AlarmRecord_Show_ChildDlg::CVorn_TH_Main_AlarmRecord_Show_ChildDlg(Recorder& app,
                                                                                 QWidget* parent)
    : RecordRowsFrame(app, RecordTable::Alarm, alarmHeaders(), &AlarmCellText, &AlarmCellColour,
                      {kAlarmColumnPercent.begin(), kAlarmColumnPercent.end()}, parent) {
    setObjectName(QStringLiteral("CVorn_TH_Main_AlarmRecord_Show_ChildDlg"));
    list()->setDefaultTextColor(kAlarmText);
    list()->setEditingEnabled(false);
    m_reenable.setSingleShot(true);
    m_reenable.setInterval(kReenableDelayMs);
    connect(&m_reenable, &QTimer::timeout, this, [this] { setBusy(false); });
    connect(list(), &CEditListCtrl::rightClicked, this,
            &CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnRightClick);
}

BoundQuery CVorn_TH_Main_AlarmRecord_Show_ChildDlg::buildQuery(const QueryRequest& request) const {
    return BuildAlarmQuery(request);
}

RecordRowsFrame<AlarmRecordRow>::Runner::Decoder CVorn_TH_Main_AlarmRecord_Show_ChildDlg::decoder(
    std::shared_ptr<const PointSnapshot> points) const {
    return AlarmRowDecoder(std::move(points));
}

bool CVorn_TH_Main_AlarmRecord_Show_ChildDlg::isSeveralPoints(const QueryRequest& request) const {
    return request.mode == kAlarmSeveralPoints;
}

void CVorn_TH_Main_AlarmRecord_Show_ChildDlg::queryStarting() {
    m_reenable.stop();
}

void CVorn_TH_Main_AlarmRecord_Show_ChildDlg::queryEnded() {
    m_reenable.start();
}

void CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnRightClick(int row, const QPoint& globalPos) {
    m_nSelItem = row;
    if (m_app.UserLevel() != 2)
        return;
    RunRecordMenu(this, kMenuItems, QStringLiteral("删除报警记录"), QStringLiteral("menuAlarms"),
                  globalPos);
}

void CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnDeleteSelected() {
    // The mains row's name belongs to no point and gives 0, the mains events' ID.
    deleteListedRow(m_nSelItem, kDeleteAlarmQuestion, kNameColumn, [](const AlarmRecordRow& r) {
        std::string old = r.event;
        if (r.flags & kShowValues)
            old += " " + ValuePairText(r.temperature, r.rh);
        return old;
    });
}

void CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnDeleteRange() {
    deleteChosenRange([](const Model& model, const DeleteRange& range) {
        return AlarmRowsInRange(model.rowsData(), range, model.points());
    });
}

void CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnDeleteAll() {
    deleteAllRows(kClearAlarmQuestion);
}

void CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnAddMainsAlarm() {
    // The list is not refreshed: the event shows at the next query.
    CVorn_TH_AlarmDataAddDlg dlg(m_app, this);
    dlg.exec();
}

ExportList CVorn_TH_Main_AlarmRecord_Show_ChildDlg::listToExport() const {
    return AlarmExportList(std::make_shared<const std::vector<AlarmRecordRow>>(model()->rowsData()),
                          std::make_shared<const PointSnapshot>(model()->points()));
}

void CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnExport() {
    RunExportRecords(this, m_app, AlarmExportPage(), [this] { return listToExport(); });
}

void CVorn_TH_Main_AlarmRecord_Show_ChildDlg::OnPrint() {
    RunPrintRecords(this, m_app, [this] { return listToExport(); });
}

}  // namespace vth
