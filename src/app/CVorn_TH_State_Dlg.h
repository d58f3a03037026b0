#pragma once

#include <QImage>
#include <QWidget>

namespace vth {

class Recorder;

// The status bar along the bottom: version and support line.
class CVorn_TH_State_Dlg : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCompany = "沃恩测控技术有限公司";

    CVorn_TH_State_Dlg(Recorder& app, QWidget* parent = nullptr);
    static QString text();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_background;
};

}  // namespace vth
