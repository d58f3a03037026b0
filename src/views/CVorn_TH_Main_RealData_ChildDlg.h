#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "views/TileLayout.h"

namespace vth {

class Recorder;
class CIconButton;
class CVorn_TH_ID_Show_ChildDlg;

// The real-time data page: up to twenty point tiles a screen, paging buttons when there
// are more points. Creating it loads the point table from the database and asks the bus
// which node is there.
class CVorn_TH_Main_RealData_ChildDlg : public QWidget {
    Q_OBJECT
public:
    CVorn_TH_Main_RealData_ChildDlg(Recorder& app, QWidget* parent = nullptr);

    CVorn_TH_ID_Show_ChildDlg* tile(int index) const;
    CIconButton* prevButton() const { return m_btnPrev; }
    CIconButton* nextButton() const { return m_btnNext; }

    int pointCount() const { return m_pointCount; }
    int curPage() const { return m_curPage; }
    int pageCount() const { return m_pageCount; }
    // The page shows PointCount points; this sets any count 0..255 and starts at page 1.
    void setPointCount(int count);

    // The link's notifications, on the window thread.
    void onPointChanged(int pointIndex);
    void bindTile(int tileIndex, int pointIndex);

    void OnPrevPage();
    void OnNextPage();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void createTiles();
    void runLayout();

    Recorder& m_app;
    std::array<CVorn_TH_ID_Show_ChildDlg*, kTilesPerPage> m_tiles{};
    std::array<QRect, kTilesPerPage> m_tileRects{};
    int m_pointCount = 0;
    int m_curPage = 1;
    int m_pageCount = 0;
    QRect m_clientRect;
    bool m_firstPaint = true;
    CIconButton* m_btnPrev = nullptr;
    CIconButton* m_btnNext = nullptr;
    std::string m_bkBitmapPath;
};

}  // namespace vth
