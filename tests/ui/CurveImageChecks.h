#pragma once
// Checks on images of the curve pages: exact line colours in a region, and whether a
// label's text is drawn where the chart says it is.

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <vector>

#include "views/curve/CPlot.h"

namespace vth::test {

inline int pixelsOf(const QImage& img, const QRect& box, const QColor& c) {
    int n = 0;
    const QRect r = box.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == c)
                ++n;
    return n;
}

inline QRect toQRect(const RealtimeCurve::PlotRect& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.width(), r.height()));
}

// Draws `labels` alone, in order, on the chart's background, the way the control draws
// them, and tells whether every pixel of their ink is in `img` too, the control's origin
// being at `origin` in the image. Labels that overlap overlap alike; a different text
// leaves different ink and fails.
inline bool labelsDrawn(const QImage& img, QPoint origin,
                        const std::vector<RealtimeCurve::PlotLabel>& labels,
                        const QColor& background) {
    QPixmap pix(img.size());
    pix.fill(background);
    {
        QPainter p(&pix);
        p.translate(origin);
        for (const RealtimeCurve::PlotLabel& l : labels) RealtimeCurve::CPlot::DrawLabel(p, l);
    }
    const QImage ref = pix.toImage();
    int ink = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const QColor want = ref.pixelColor(x, y);
            if (want == background)
                continue;
            ++ink;
            if (img.pixelColor(x, y) != want)
                return false;
        }
    return ink > 0;
}

// Every label of a frame, in the order the control draws them.
inline std::vector<RealtimeCurve::PlotLabel> allLabels(const RealtimeCurve::PlotFrame& f) {
    std::vector<RealtimeCurve::PlotLabel> out;
    for (const auto* labels : {&f.timeLabels, &f.leftLabels, &f.rightLabels, &f.unitLabels})
        out.insert(out.end(), labels->begin(), labels->end());
    return out;
}

}  // namespace vth::test
