#pragma once

#include <QColor>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vth {

class Notifier;
namespace RealtimeCurve {
class CPlot;
}

// What the two curve pages' control panels share: sliding out from a strip at the page's
// right edge while the mouse rests on it, the rounded background, the line switches, the
// auto-scale switch with the axis limits, and the statistics texts.
class CurvePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 250;

    // `limitsSetHome`: axis limits typed in also become the axes' home ranges, where a
    // zoom's reset returns.
    CurvePanel(Notifier& notifier, bool limitsSetHome, QWidget* parent = nullptr);

    void setPlot(RealtimeCurve::CPlot* plot) { m_plot = plot; }

    bool tracking() const { return m_bTracking; }
    bool expanded() const { return m_bExpanded; }
    float tempMin() const { return m_fTempMin; }
    float tempMax() const { return m_fTempMax; }
    float humMin() const { return m_fHumMin; }
    float humMax() const { return m_fHumMax; }

    // The mouse handlers; tests call them with the window the pointer went to.
    void OnMouseHover();
    void OnMouseLeave(const QWidget* under);
    void OnShowTemp();
    void OnShowHum();
    void OnAutoScale();
    // An axis limit edit lost the focus: the temperature pair or the humidity pair.
    void OnAxisLimit(bool temperature);

signals:
    void slideOutRequested();
    void slideInRequested();

protected:
    virtual void onSlidOut() {}

    QVBoxLayout* contentLayout() const { return m_layout; }
    QWidget* content() const { return m_content; }
    QLabel* caption(const char* text);
    void addLineSwitches();
    void addAxisLimits();
    // The statistics section, with the current value first when asked.
    void addStatistics(bool withCurrent);
    void showStatistics(const QString& min, const QString& max, const QString& avg);
    // The edits' numbers into the fields; false, changing nothing, when one is no number.
    bool readControls();
    void showFields();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    Notifier& m_notifier;
    RealtimeCurve::CPlot* m_plot = nullptr;
    bool m_bTracking = false;
    bool m_bExpanded = false;
    const QColor m_crBack{229, 229, 229};
    const QColor m_crBorder{51, 110, 143};
    bool m_bShowTemp = true;
    bool m_bShowHum = true;
    bool m_bAutoScale = true;
    float m_fTempMin = 0.0f;
    float m_fHumMin = 0.0f;
    float m_fTempMax = 100.0f;
    float m_fHumMax = 100.0f;

    QCheckBox* m_checkTemp = nullptr;
    QCheckBox* m_checkHum = nullptr;
    QCheckBox* m_checkAutoScale = nullptr;
    QLineEdit* m_editTempMin = nullptr;
    QLineEdit* m_editTempMax = nullptr;
    QLineEdit* m_editHumMin = nullptr;
    QLineEdit* m_editHumMax = nullptr;
    QLabel* m_labelCurrent = nullptr;
    QLabel* m_labelMin = nullptr;
    QLabel* m_labelMax = nullptr;
    QLabel* m_labelAvg = nullptr;

private:
    void setAxisRange(bool temperature);
    void enableLimitEdits();

    const bool m_limitsSetHome;
    QWidget* m_content;
    QVBoxLayout* m_layout;
};

}  // namespace vth
