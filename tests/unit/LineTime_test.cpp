#include "LineTime.h"

#include <gtest/gtest.h>

using namespace vth;
using namespace std::chrono_literals;

// Ten bits a byte; rounded up to the nanosecond so a wait for it never ends early.
static_assert(lineTime(1, 115200) == 86806ns);
static_assert(lineTime(0, 115200) == 0ns);

TEST(LineTime, TenBitsPerByteRoundedUp) {
    const struct {
        uint64_t bytes;
        uint32_t baud;
        std::chrono::nanoseconds want;
    } cases[] = {
        {1, 115200, 86806ns},    // 86.805 µs
        {11, 115200, 954862ns},  // about a millisecond
        {20, 9600, 20833334ns},  // a record reply on a slow line
        {12, 9600, 12500000ns},  // exact: no rounding
        {1, 10, 1s},
        {3, 1, 30s},
        {1, 3, 3333333334ns},
        {0, 9600, 0ns},
        {1, 4'000'000, 2500ns},
        // Whole seconds are split off first: the naive bytes·10·10⁹ would overflow here.
        {2'000'000'000ull, 300, std::chrono::nanoseconds(66'666'666'666'666'667ll)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineTime(c.bytes, c.baud), c.want) << c.bytes << " bytes at " << c.baud;
}

TEST(LineTime, UnpacedLineTakesNoTime) {
    EXPECT_EQ(lineTime(1, 0), 0ns);
    EXPECT_EQ(lineTime(1'000'000, 0), 0ns);
    EXPECT_EQ(wireTime(1'000'000, 1000, 0, 1ms), 1s);  // the node's turnarounds remain
}

TEST(LineTime, IsTheExactTimeRoundedUpAtEveryByteCount) {
    // The paced line hands over byte i at lineTime(i + 1): every one of those must be the
    // first whole nanosecond at or after the exact time, never before it.
    for (uint32_t baud : {300u, 1200u, 9600u, 19200u, 57600u, 115200u, 921600u}) {
        for (uint64_t n = 1; n <= 300; ++n) {
            const int64_t exactTimesBaud = static_cast<int64_t>(n * 10'000'000'000ull);
            const int64_t t = lineTime(n, baud).count();
            ASSERT_GE(t * static_cast<int64_t>(baud), exactTimesBaud) << n << " at " << baud;
            ASSERT_LT((t - 1) * static_cast<int64_t>(baud), exactTimesBaud) << n << " at " << baud;
        }
    }
}

TEST(LineTime, WireTimeAddsOneTurnaroundPerReply) {
    // One history round trip at 115200 with 1 ms turnaround: a 12-byte request and a
    // 20-byte reply, 2.778 ms on the wire, 3.778 ms in all: about 265 records a second.
    EXPECT_EQ(wireTime(32, 1, 115200, 1ms), lineTime(32, 115200) + 1ms);
    EXPECT_EQ(wireTime(32, 1, 115200, 1ms), 3777778ns);
    EXPECT_EQ(wireTime(0, 0, 115200, 1ms), 0ns);
    EXPECT_EQ(wireTime(20, 3, 9600, 500us), 20833334ns + 1500us);
}
