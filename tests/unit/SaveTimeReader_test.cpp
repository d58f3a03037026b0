#include "views/SaveTimeReader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "views/curve/CurveTime.h"

using namespace vth;

namespace {

// Runs the test in a zone with summer time, and puts the old zone back afterwards.
class InZone {
public:
    explicit InZone(const char* zone) {
        if (const char* old = ::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~InZone() {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_old;
};

int64_t viaMktime(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return RealtimeCurve::ToCurveSeconds(std::mktime(&tm));
}

}  // namespace

TEST(SaveTimeReader, FormsThatAreTimesAndFormsThatAreNot) {
    SaveTimeReader r;
    const struct {
        const char* text;
        std::optional<int64_t> want;
    } cases[] = {
        {"2014-01-01 00:00:00", 0},
        {"2014-01-01 00:10:00", 600},
        {"2014-01-02 01:00:01", 86400 + 3601},
        {"2014-1-2 1:0:1", 86400 + 3601},
        {"2014/01/02 01:00:01", 86400 + 3601},
        {"2014-01-02T01:00:01", 86400 + 3601},
        {"2013-12-31 23:59:59", -1},
        {"2016-02-29 00:00:00", viaMktime(2016, 2, 29, 0, 0, 0)},
        {"2015-02-29 00:00:00", std::nullopt},  // not a leap year
        {"2014-13-01 00:00:00", std::nullopt},
        {"2014-04-31 00:00:00", std::nullopt},
        {"2014-01-01 24:00:00", std::nullopt},
        {"2014-01-01 00:60:00", std::nullopt},
        {"2014-01-01 00:00:60", std::nullopt},
        {"2014-01-01 00:00", std::nullopt},
        {"2014-01-01 00:00:00 ", std::nullopt},
        {"2014-01-01", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"20140-01-01 00:00:00", std::nullopt},
        {"1969-12-31 23:59:59", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(r.curveSeconds(c.text), c.want) << c.text;
}

// The hour cache must give what a full calendar conversion gives, across the year's two
// clock changes too, for texts read in time order and out of it.
TEST(SaveTimeReader, AgreesWithTheCalendarAcrossSummerTime) {
    InZone zone("Europe/Berlin");
    SaveTimeReader r;
    const std::time_t from = RealtimeCurve::CurveEpoch() + 86400 * 365 * 3;
    int checked = 0;
    for (std::time_t t = from; t < from + 86400 * 400; t += 997) {
        std::tm local{};
        localtime_r(&t, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        const int64_t want = viaMktime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                       local.tm_hour, local.tm_min, local.tm_sec);
        ASSERT_EQ(r.curveSeconds(text), want) << text;
        ++checked;
    }
    EXPECT_GT(checked, 30000);
    // Back and forth between two hours across the spring change.
    EXPECT_EQ(r.curveSeconds("2017-03-26 01:30:00"), viaMktime(2017, 3, 26, 1, 30, 0));
    EXPECT_EQ(r.curveSeconds("2017-03-26 03:30:00"), viaMktime(2017, 3, 26, 3, 30, 0));
    EXPECT_EQ(r.curveSeconds("2017-03-26 01:45:00"), viaMktime(2017, 3, 26, 1, 45, 0));
    EXPECT_EQ(*r.curveSeconds("2017-03-26 03:00:00") - *r.curveSeconds("2017-03-26 01:59:59"), 1);
}
