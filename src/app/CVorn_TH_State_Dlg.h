#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace vth {

class Recorder;

// The status bar along the bottom: version and support line, and on its left what is
// wrong right now (lasting conditions) or has just recovered.
class CVorn_TH_State_Dlg : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCompany = "沃恩测控技术有限公司";

    CVorn_TH_State_Dlg(Recorder& app, QWidget* parent = nullptr);
    static QString text();

    void setConditionText(const QString& text);
    QString conditionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_background;
    QLabel* m_conditionLabel;
};

}  // namespace vth
