#include "link/NodeFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "link/Crc16.h"

using namespace vth;

namespace {

std::vector<uint8_t> bytesOf(const Instruct& ins) {
    return {ins.frame.begin(), ins.frame.begin() + ins.len};
}

std::vector<uint8_t> frameWith(uint8_t code, uint8_t node, std::vector<uint8_t> data) {
    Instruct i = buildRequest(code, node, 1, data);
    return bytesOf(i);
}

}  // namespace

TEST(Crc16, CheckValueOfDigits) {
    const char* s = "123456789";
    EXPECT_EQ(Crc16({reinterpret_cast<const uint8_t*>(s), 9}), 0x31C3);
}

TEST(NodeFrame, RequestsMatchKnownBytes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> got;
        std::vector<uint8_t> want;
    };
    uint8_t limits[4];
    putBe16(limits, static_cast<uint16_t>(toTenths(30.0f)));
    putBe16(limits + 2, static_cast<uint16_t>(toTenths(-10.0f)));
    uint8_t rec[4];
    putBe32(rec, 1);
    const Case cases[] = {
        {"identify", frameWith(cmd::kIdentify, 0, {}), {0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x14, 0x20}},
        {"realtime node 1", frameWith(cmd::kReadRealtime, 1, {}), {0x00, 0x01, 0x00, 0x01, 0x01, 0x10, 0xBC, 0x61}},
        {"temp limits node 3",
         frameWith(cmd::kSetTempLimits, 3, {limits, limits + 4}),
         {0x00, 0x03, 0x00, 0x01, 0x05, 0x52, 0x01, 0x2C, 0xFF, 0x9C, 0x43, 0x4C}},
        {"record 1", frameWith(cmd::kReadRecord, 1, {rec, rec + 4}),
         {0x00, 0x01, 0x00, 0x01, 0x05, 0x19, 0x00, 0x00, 0x00, 0x01, 0xAC, 0x44}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(NodeFrame, EveryCommandHasItsLengthAndQueue) {
    struct Case {
        uint8_t code;
        uint8_t len;
        int queue;
    };
    const Case cases[] = {{0x01, 8, 0},  {0x10, 8, 2},  {0x12, 8, 1},  {0x13, 8, 1},  {0x14, 8, 1},
                          {0x15, 8, 1},  {0x16, 8, 1},  {0x17, 8, 2},  {0x18, 8, 1},  {0x19, 12, 2},
                          {0x50, 10, 1}, {0x51, 9, 1},  {0x52, 12, 1}, {0x53, 12, 1}, {0x54, 12, 1},
                          {0x55, 12, 1}, {0x56, 12, 1}, {0x57, 16, 0}, {0x59, 8, 2}};
    for (const auto& c : cases) {
        const Instruct i = buildRequest(c.code, 9, 0x1234);
        EXPECT_EQ(i.len, c.len) << std::hex << int(c.code);
        EXPECT_EQ(i.priority, c.queue) << std::hex << int(c.code);
        EXPECT_EQ(i.frame[4], c.len - 7);
        EXPECT_EQ(i.frame[2], 0x12);
        EXPECT_EQ(i.frame[3], 0x34);
        EXPECT_TRUE(isValidFrame({i.frame.data(), i.len}));
    }
    EXPECT_FALSE(commandInfo(0x77).has_value());
}

TEST(NodeFrame, ValueEncodings) {
    EXPECT_EQ(toTenths(25.3f), 252);  // 252.99999… truncates
    EXPECT_EQ(toTenths(-10.05f), -100);
    EXPECT_EQ(toTenths(-10.0f), -100);
    EXPECT_EQ(toTenths(30.0f), 300);
    EXPECT_FLOAT_EQ(fromTenths(static_cast<int16_t>(0xFF38)), -20.0f);
    const uint8_t reply[] = {0x00, 0x01, 0x00, 0x01, 0x05, 0x90, 0x00, 0xFA, 0x02, 0x3A, 0xE3, 0x21};
    ASSERT_TRUE(isValidFrame(reply));
    EXPECT_FLOAT_EQ(fromTenths(static_cast<int16_t>(be16(reply, 6))), 25.0f);
    EXPECT_FLOAT_EQ(fromTenths(static_cast<int16_t>(be16(reply, 8))), 57.0f);
}

TEST(NodeFrame, AcceptRuleNeedsExactLengthAndCheckValue) {
    std::vector<uint8_t> ok = {0x00, 0x01, 0x00, 0x01, 0x05, 0x90, 0x00, 0xFA, 0x02, 0x3A, 0xE3, 0x21};
    EXPECT_TRUE(isValidFrame(ok));
    auto longer = ok;
    longer.push_back(0x00);
    EXPECT_FALSE(isValidFrame(longer));
    auto bad = ok;
    bad[11] ^= 1;
    EXPECT_FALSE(isValidFrame(bad));
    EXPECT_FALSE(isValidFrame(std::span<const uint8_t>(ok.data(), 4)));
}

TEST(NodeFrame, NodeTimeWeekdayAndStamps) {
    std::tm sunday{};
    sunday.tm_year = 2026 - 1900;
    sunday.tm_mon = 11;
    sunday.tm_mday = 13;
    sunday.tm_hour = 8;
    sunday.tm_min = 30;
    sunday.tm_sec = 5;
    sunday.tm_isdst = -1;
    std::mktime(&sunday);  // fills tm_wday
    const auto d = encodeNodeTime(sunday);
    EXPECT_EQ(d, (std::array<uint8_t, 8>{0x07, 0xEA, 12, 13, 8, 30, 5, 7}));
    std::tm monday = sunday;
    monday.tm_mday = 14;
    std::mktime(&monday);
    EXPECT_EQ(encodeNodeTime(monday)[7], 1);

    EXPECT_EQ(formatLocalTime(nodeTimeToTimeT(0)), "2000-01-01 00:00:00");
    EXPECT_EQ(formatLocalTime(nodeTimeToTimeT(86400)), "2000-01-02 00:00:00");
    EXPECT_EQ(formatLocalTime(nodeTimeToTimeT(3600)), "2000-01-01 01:00:00");
}
