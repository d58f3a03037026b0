#include "views/CurveTexts.h"

#include <cstdio>

namespace vth {

std::string StatisticsText(double temperature, double humidity) {
    if (temperature == RealtimeCurve::kNoStatistic || humidity == RealtimeCurve::kNoStatistic)
        return {};
    char text[96];
    std::snprintf(text, sizeof text, "%4.1f℃ ， %4.1f%%", temperature, humidity);
    return text;
}

CurveStatTexts MakeStatTexts(const RealtimeCurve::LineStatistics& t,
                             const RealtimeCurve::LineStatistics& h) {
    return {StatisticsText(t.min, h.min), StatisticsText(t.max, h.max),
            StatisticsText(t.average, h.average)};
}

}  // namespace vth
