#include "views/HisCurveLines.h"

#include <algorithm>

namespace vth {

using RealtimeCurve::LineStatistics;
using RealtimeCurve::Sample;

namespace {

std::vector<Sample> allRows(std::span<const HisChartLineData> rows,
                            float HisChartLineData::*value) {
    std::vector<Sample> out;
    out.reserve(rows.size());
    for (const HisChartLineData& r : rows) out.push_back({double(r.time), r.*value, false});
    return out;
}

}  // namespace

std::vector<Sample> ThinMinMax(std::span<const HisChartLineData> rows,
                               float HisChartLineData::*value, int slices) {
    std::vector<Sample> out;
    if (rows.empty() || slices < 1)
        return out;
    out.reserve(static_cast<std::size_t>(slices) * 2);
    const int64_t first = rows.front().time;
    const int64_t span = int64_t{rows.back().time} - first;
    auto push = [&](std::size_t i) { out.push_back({double(rows[i].time), rows[i].*value, false}); };

    int current = -1;
    std::size_t lo = 0;
    std::size_t hi = 0;
    auto flush = [&] {
        if (current < 0)
            return;
        push(std::min(lo, hi));
        if (lo != hi)
            push(std::max(lo, hi));
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int k = 0;
        if (span > 0)
            k = static_cast<int>(
                std::clamp<int64_t>((rows[i].time - first) * slices / span, 0, slices - 1));
        // A time that steps back (a clock change in the texts) stays in the current slice.
        k = std::max(k, current);
        if (k != current) {
            flush();
            current = k;
            lo = hi = i;
            continue;
        }
        const float v = rows[i].*value;
        if (v < rows[lo].*value)
            lo = i;
        if (v > rows[hi].*value)
            hi = i;
    }
    flush();
    return out;
}

LineStatistics RowStatistics(std::span<const HisChartLineData> rows,
                             float HisChartLineData::*value) {
    if (rows.empty())
        return {};
    float lo = rows.front().*value;
    float hi = lo;
    double sum = 0.0;
    for (const HisChartLineData& r : rows) {
        const float v = r.*value;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    return {lo, hi, sum / static_cast<double>(rows.size())};
}

HisCurveLines BuildHisCurveLines(std::span<const HisChartLineData> rows, int64_t now) {
    HisCurveLines lines;
    if (rows.empty()) {
        lines.time = {double(now - kHisCurveEmptySpan), double(now)};
        return lines;
    }
    if (rows.size() <= kHisCurveDirectRows) {
        lines.temperature = allRows(rows, &HisChartLineData::temperature);
        lines.humidity = allRows(rows, &HisChartLineData::humidity);
    } else {
        lines.temperature = ThinMinMax(rows, &HisChartLineData::temperature, kHisCurveSlices);
        lines.humidity = ThinMinMax(rows, &HisChartLineData::humidity, kHisCurveSlices);
    }
    const double first = rows.front().time;
    const double last = rows.back().time;
    lines.time = first < last ? RealtimeCurve::AxisRange{first, last}
                              : RealtimeCurve::AxisRange{first - kHisCurveInstantMargin,
                                                         first + kHisCurveInstantMargin};
    lines.temperatureStats = RowStatistics(rows, &HisChartLineData::temperature);
    lines.humidityStats = RowStatistics(rows, &HisChartLineData::humidity);
    return lines;
}

}  // namespace vth
