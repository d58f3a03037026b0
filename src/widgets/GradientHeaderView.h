#pragma once

#include <QColor>
#include <QHeaderView>

namespace vth {

// What tells the gradient headers of our lists apart.
struct GradientHeaderStyle {
    QColor top;           // pixel row 0
    int darkerPerRow;     // taken off each channel per pixel row, down to 0
    double fontPixels;    // "宋体" at this pixel size
    double heightFactor;  // times the usual height: the text and a margin above and below
};

// A list header painted as a vertical gradient, texts centred in RGB(255,200,100), a dark
// line right of each section; the columns can be dragged into another order.
class GradientHeaderView : public QHeaderView {
    Q_OBJECT
public:
    GradientHeaderView(const GradientHeaderStyle& style, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The colour of pixel row `y` of the style's gradient.
    static QColor gradientAt(const GradientHeaderStyle& style, int y);
    static QColor textColour();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    GradientHeaderStyle m_style;
};

}  // namespace vth
