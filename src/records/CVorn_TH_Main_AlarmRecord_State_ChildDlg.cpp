#include "records/CVorn_TH_Main_AlarmRecord_State_ChildDlg.h"

#include <QComboBox>
#include <QTreeWidget>
#include <algorithm>

#include "link/Recorder.h"
#include "records/RecordChanges.h"
#include "records/RecordPanelParts.h"

namespace vth {

CVorn_TH_Main_AlarmRecord_State_ChildDlg::CVorn_TH_Main_AlarmRecord_State_ChildDlg(Recorder& app,
                                                                                   QWidget* parent)
    : RecordQueryPanel(app,
                       {{"radioSinglePoint", "radioSeveralPoints"},
                        {"单设备报警记录", "多设备报警记录"},
                        kAlarmSeveralPoints,
                        kAlarmSinglePoint,
                        kAlarmSeveralPoints,
                        "查询所有时间段报警记录",
                        {QString(), QStringLiteral("ID"), QStringLiteral("监测点")},
                        {20, 40, 90}},
                       parent) {
    setObjectName(QStringLiteral("CVorn_TH_Main_AlarmRecord_State_ChildDlg"));
}

PanelTimes CVorn_TH_Main_AlarmRecord_State_ChildDlg::presetTimes(std::time_t now) const {
    return AlarmPanelTimes(now);
}

QueryPanelCheck CVorn_TH_Main_AlarmRecord_State_ChildDlg::check(const QueryPanelInput& input) const {
    return CheckAlarmQueryPanel(input);
}

void CVorn_TH_Main_AlarmRecord_State_ChildDlg::fillSelectors() {
    // The mains events first, then the points the program serves.
    const int count = std::clamp(static_cast<int>(m_app.settings().PointCount), 0, kMaxPoints);
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n)
        names.push_back(m_app.points()[static_cast<std::size_t>(n - 1)].Name);
    for (const std::string& entry : AlarmSelectorEntries(names))
        m_single->addItem(QString::fromStdString(entry));
    m_single->setCurrentIndex(0);
    AddCheckedPoint(m_several, QString(), QString::fromUtf8(kMainsSelectorText));
    for (int n = 1; n <= count; ++n)
        AddCheckedPoint(m_several, QString::number(n),
                        QString::fromStdString(names[static_cast<std::size_t>(n - 1)]));
}

RecordTable CVorn_TH_Main_AlarmRecord_State_ChildDlg::table() const {
    return RecordTable::Alarm;
}

}  // namespace vth
