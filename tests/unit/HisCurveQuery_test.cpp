#include "views/HisCurveQuery.h"

#include <gtest/gtest.h>
#include <time.h>

#include "db/DbStatements.h"
#include "support/LocalTime.h"

using namespace vth;

namespace {

using test::local;

}  // namespace

TEST(HisCurveQuery, AllTimeOrAPeriodWithBoundValues) {
    HisCurveRequest r;
    r.pointId = 7;
    r.allTime = true;
    r.start = local(2016, 5, 1, 8, 0, 0);
    r.end = local(2016, 5, 1, 9, 30, 5);
    EXPECT_EQ(MakeHisCurveStatement(r),
              (HisCurveStatement{sql::kSelectCurveOfPoint, {std::int64_t{7}}}));
    r.allTime = false;
    EXPECT_EQ(MakeHisCurveStatement(r),
              (HisCurveStatement{sql::kSelectCurveOfPointInRange,
                                 {std::int64_t{7}, std::string("2016-05-01 08:00:00"),
                                  std::string("2016-05-01 09:30:05")}}));
    // Both bounds inclusive, in time order of the point's rows.
    EXPECT_EQ(std::string(sql::kSelectCurveOfPointInRange),
              "SELECT * FROM TH_Data WHERE ID=? AND SaveTime>=? AND SaveTime<=? ORDER BY "
              "ID,SaveTime");
}

TEST(HisCurveQuery, TheFirstSelectorEntryMeansThePointLastIdentified) {
    EXPECT_EQ(HisCurvePointNumber(0, 4), 5);
    EXPECT_EQ(HisCurvePointNumber(-1, 0), 1);  // nothing selected
    EXPECT_EQ(HisCurvePointNumber(1, 4), 1);
    EXPECT_EQ(HisCurvePointNumber(255, 4), 255);
}

TEST(HisCurveQuery, APeriodMustEndAfterItStarts) {
    EXPECT_TRUE(HisCurvePeriodValid(100, 101));
    EXPECT_FALSE(HisCurvePeriodValid(100, 100));
    EXPECT_FALSE(HisCurvePeriodValid(101, 100));
}

TEST(HisCurveQuery, PresetIsTodayFromMidnightUntilNow) {
    const std::time_t now = local(2019, 10, 27, 15, 4, 5);
    EXPECT_EQ(TodayUntilNow(now), (CurvePeriod{local(2019, 10, 27, 0, 0, 0), now}));
    const std::time_t midnight = local(2020, 1, 1, 0, 0, 0);
    EXPECT_EQ(TodayUntilNow(midnight), (CurvePeriod{midnight, midnight}));
}
