#include "records/CVorn_TH_Main_DataRecord_State_ChildDlg.h"

#include <QComboBox>
#include <QTreeWidget>

#include "link/Recorder.h"
#include "records/RecordChanges.h"
#include "records/RecordPanelParts.h"

namespace vth {

CVorn_TH_Main_DataRecord_State_ChildDlg::CVorn_TH_Main_DataRecord_State_ChildDlg(Recorder& app,
                                                                                 QWidget* parent)
    : RecordQueryPanel(app,
                       {{"radioCurrentPoint", "radioSinglePoint", "radioSeveralPoints"},
                        {"当前设备历史数据", "单个设备历史记录", "多个设备历史记录"},
                        kCurrentPoint,
                        kSinglePoint,
                        kSeveralPoints,
                        "查询所有时间段历史数据",
                        {QString(), QStringLiteral("设备ID"), QStringLiteral("设备名称")},
                        {20, 50, 90}},
                       parent) {
    setObjectName(QStringLiteral("CVorn_TH_Main_DataRecord_State_ChildDlg"));
}

PanelTimes CVorn_TH_Main_DataRecord_State_ChildDlg::presetTimes(std::time_t now) const {
    return DataPanelTimes(now);
}

QueryPanelCheck CVorn_TH_Main_DataRecord_State_ChildDlg::check(const QueryPanelInput& input) const {
    return CheckDataQueryPanel(input);
}

void CVorn_TH_Main_DataRecord_State_ChildDlg::fillSelectors() {
    for (const std::string& entry : DataSelectorEntries())
        m_single->addItem(QString::fromStdString(entry));
    m_single->setCurrentIndex(0);
    const PointTable& points = m_app.points();
    for (std::size_t n = 0; n < static_cast<std::size_t>(kMaxPoints); ++n)
        AddCheckedPoint(m_several, QString::number(points[n].Id.load()),
                        QString::fromStdString(points[n].Name));
}

RecordTable CVorn_TH_Main_DataRecord_State_ChildDlg::table() const {
    return RecordTable::Data;
}

}  // namespace vth
