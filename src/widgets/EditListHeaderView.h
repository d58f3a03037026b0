#pragma once

#include <QHeaderView>

namespace vth {

// The header of CEditListCtrl: 1.3 times the usual height, a vertical gradient from
// RGB(0,192,252) growing 7 darker a pixel row, texts centred in their own font and colour.
class EditListHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit EditListHeaderView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The colour of pixel row `y` of the gradient.
    static QColor gradientAt(int y);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace vth
