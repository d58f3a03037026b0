#pragma once

#include <QImage>
#include <QWidget>
#include <string>

#include "views/TileContent.h"

namespace vth {

class Recorder;

// One point tile of the real-time page: name, temperature and humidity coloured by the
// point's limits, and the fault line when its node does not answer. It draws on a fixed
// 160 × 120 canvas that is then stretched onto the tile.
class CVorn_TH_ID_Show_ChildDlg : public QWidget {
    Q_OBJECT
public:
    CVorn_TH_ID_Show_ChildDlg(Recorder& app, int tileIndex, QWidget* parent = nullptr);

    int tileIndex() const { return m_tileIndex; }
    // The point this tile shows (index into the point table); -1 until the link binds one.
    int pointIndex() const { return m_pointIndex; }
    void setPoint(int pointIndex);

    // What the tile draws now, and the drawn canvas itself.
    TileContent content() const;
    QImage renderCanvas() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Recorder& m_app;
    int m_tileIndex;
    int m_pointIndex = -1;
    std::string m_bkBitmapPath;  // IdShowDlgBk is read but a tile draws no picture
};

}  // namespace vth
