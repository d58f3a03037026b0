#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "views/HisChartLineData.h"
#include "views/curve/CAxis.h"
#include "views/curve/CSeries.h"

namespace vth {

// Up to this many rows go onto the lines as they are; more are thinned.
inline constexpr std::size_t kHisCurveDirectRows = RealtimeCurve::CSeries::kCapacity;
// Thinning keeps a minimum and a maximum per slice: at most two samples each.
inline constexpr int kHisCurveSlices = RealtimeCurve::CSeries::kCapacity / 2;
// No rows: the time axis shows the last twelve hours.
inline constexpr int kHisCurveEmptySpan = 43200;
// Rows that all share one time get this much room on either side.
inline constexpr int kHisCurveInstantMargin = 60;

// The two lines of a history query, the time range to show them in, and the
// statistics of every row of the period (not of the thinned lines).
struct HisCurveLines {
    std::vector<RealtimeCurve::Sample> temperature;
    std::vector<RealtimeCurve::Sample> humidity;
    RealtimeCurve::AxisRange time;
    RealtimeCurve::LineStatistics temperatureStats;
    RealtimeCurve::LineStatistics humidityStats;
};

// `rows` in time order; `now` in curve seconds, for a period without rows.
HisCurveLines BuildHisCurveLines(std::span<const HisChartLineData> rows, int64_t now);

// Splits the span of the rows' times into `slices` equal slices and keeps, of each
// slice, the row with the lowest and the one with the highest value, in time order (one
// sample when they are the same row). A single spike and a single dip both survive.
std::vector<RealtimeCurve::Sample> ThinMinMax(std::span<const HisChartLineData> rows,
                                              float HisChartLineData::*value, int slices);

// Minimum, maximum and average of one column over all rows; the average summed in
// double precision, so a million rows do not drift.
RealtimeCurve::LineStatistics RowStatistics(std::span<const HisChartLineData> rows,
                                            float HisChartLineData::*value);

}  // namespace vth
