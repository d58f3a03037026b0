#pragma once

#include <QWidget>
#include <array>

namespace vth {

class Recorder;
class CVorn_TH_Main_RealData_ChildDlg;
class CVorn_TH_Main_RealCurve_ChildDlg;
class CVorn_TH_Main_HisCurve_ChildDlg;
class CVorn_TH_Main_DataRecord_ChildDlg;
class CVorn_TH_Main_AlarmRecord_ChildDlg;
class CVorn_TH_Main_Plan_ChildDlg;

// The page container: the six pages, made at its first showing, one shown at a time.
class CVorn_TH_Main_Dlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstPage = 132;  // real-time data
    static constexpr int kLastPage = 137;   // floor plans

    CVorn_TH_Main_Dlg(Recorder& app, QWidget* parent = nullptr);

    bool pagesCreated() const { return m_pages[0] != nullptr; }
    // The page of a dialog template number 132…137; null before the pages exist.
    QWidget* page(int templateId) const;
    CVorn_TH_Main_RealData_ChildDlg* realDataPage() const { return m_realData; }
    CVorn_TH_Main_RealCurve_ChildDlg* realCurvePage() const { return m_realCurve; }
    CVorn_TH_Main_HisCurve_ChildDlg* hisCurvePage() const { return m_hisCurve; }
    CVorn_TH_Main_DataRecord_ChildDlg* dataRecordPage() const { return m_dataRecord; }
    CVorn_TH_Main_AlarmRecord_ChildDlg* alarmRecordPage() const { return m_alarmRecord; }
    CVorn_TH_Main_Plan_ChildDlg* planPage() const { return m_plan; }
    int currentPage() const { return m_current; }

    // Shows the page and hides the other five; any other number changes nothing.
    // False in that case.
    bool ShowPage(int templateId);

    // The link's notifications, passed to the real-time page (remembered until it exists);
    // point changes also to the floor plans.
    void onPointChanged(int pointIndex);
    void onTileBound(int tileIndex, int pointIndex);
    // A user switch: the records pages follow the new level.
    void onUserSwitched(int level);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createPages();

    Recorder& m_app;
    std::array<QWidget*, kLastPage - kFirstPage + 1> m_pages{};
    CVorn_TH_Main_RealData_ChildDlg* m_realData = nullptr;
    CVorn_TH_Main_RealCurve_ChildDlg* m_realCurve = nullptr;
    CVorn_TH_Main_HisCurve_ChildDlg* m_hisCurve = nullptr;
    CVorn_TH_Main_DataRecord_ChildDlg* m_dataRecord = nullptr;
    CVorn_TH_Main_AlarmRecord_ChildDlg* m_alarmRecord = nullptr;
    CVorn_TH_Main_Plan_ChildDlg* m_plan = nullptr;
    int m_current = 0;
    int m_pendingTile = -1;
    int m_pendingPoint = -1;
};

}  // namespace vth
