// What a node can hold of a limit or offset, checked against the encoder that sends it.
#include "link/NodeValueRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "link/NodeFrame.h"

using namespace vth;

TEST(NodeValueRange, ValuesFitWhenTheirTenthsCutTowardZeroFitSixteenBits) {
    struct Case {
        float value;
        bool fits;
    };
    const Case cases[] = {
        {0.0f, true},        {25.3f, true},       {-40.1f, true},
        {3276.7f, true},     {-3276.8f, true},    {3276.79f, true},   // sent as 32767
        {-3276.89f, true},   {3276.8f, false},    {-3277.0f, false},
        {-3276.9f, true},  // the float is -3276.8999…: -32768.999 cuts to -32768
        {9999.0f, false},    {-5000.0f, false},   {1e10f, false},
        {std::numeric_limits<float>::infinity(), false},
        {-std::numeric_limits<float>::infinity(), false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitsNodeValue(c.value), c.fits) << c.value;
}

// A value fits exactly when the node reads back what was meant, less the cut tenth: no
// wrap like 9999 -> -3108.2, no zero from an overflowing product.
TEST(NodeValueRange, FitMeansTheNodeReadsBackTheValue) {
    EXPECT_FLOAT_EQ(fromTenths(toTenths(9999.0f)), -3108.2f) << "the fault this guards against";
    int fitting = 0;
    for (double d = -7000.0; d <= 7000.0; d += 0.0123) {
        const float v = static_cast<float>(d);
        const float back = fromTenths(toTenths(v));
        const bool faithful = std::fabs(back - v) < 0.11f;
        ASSERT_EQ(fitsNodeValue(v), faithful) << v << " reads back as " << back;
        if (faithful) {
            ++fitting;
            ASSERT_EQ(nodeTenths(v), toTenths(v)) << v;
        }
    }
    EXPECT_GT(fitting, 0);
    for (float v : {3276.7f, 3276.8f, -3276.8f, -3276.9f, 3276.75f, -3276.85f})
        EXPECT_EQ(fitsNodeValue(v), std::fabs(fromTenths(toTenths(v)) - v) < 0.11f) << v;
}

TEST(NodeValueRange, LimitPairsMustFitAndRise) {
    struct Case {
        float upper, lower;
        LimitPairCheck want;
    };
    const Case cases[] = {
        {30.0f, 10.0f, LimitPairCheck::Ok},
        {3276.7f, -3276.8f, LimitPairCheck::Ok},
        {-3276.7f, -3276.8f, LimitPairCheck::Ok},
        {25.5f, 25.31f, LimitPairCheck::Ok},                // 255 above 253
        {25.4f, 25.31f, LimitPairCheck::NotAscending},      // 25.4f is 25.39999…: 253 too
        {9999.0f, 0.0f, LimitPairCheck::UpperOutOfRange},
        {9999.0f, -5000.0f, LimitPairCheck::UpperOutOfRange},  // the upper one is named first
        {0.0f, -5000.0f, LimitPairCheck::LowerOutOfRange},
        {10.0f, 30.0f, LimitPairCheck::NotAscending},
        {20.0f, 20.0f, LimitPairCheck::NotAscending},
        {25.39f, 25.31f, LimitPairCheck::NotAscending},     // both held as 253
        {0.05f, -0.05f, LimitPairCheck::NotAscending},      // both held as 0
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, LimitPairCheck::UpperOutOfRange},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkLimitPair(c.upper, c.lower), c.want) << c.upper << " / " << c.lower;
}
