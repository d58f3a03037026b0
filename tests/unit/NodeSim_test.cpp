#include "NodeSim.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "link/Crc16.h"
#include "link/NodeFrame.h"

using namespace vth;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes request(uint8_t code, uint8_t node, Bytes data = {}, uint16_t host = 1) {
    const Instruct i = buildRequest(code, node, host, data);
    return {i.frame.begin(), i.frame.begin() + i.len};
}

// Re-seals a hand-edited frame with a fresh length byte and check value.
Bytes reseal(Bytes f) {
    f[4] = static_cast<uint8_t>(f.size() - 7);
    putBe16(&f[f.size() - 2], Crc16(std::span<const uint8_t>(f.data(), f.size() - 2)));
    return f;
}

Bytes tenthsPair(float a, float b) {
    Bytes d(4);
    putBe16(&d[0], static_cast<uint16_t>(toTenths(a)));
    putBe16(&d[2], static_cast<uint16_t>(toTenths(b)));
    return d;
}

Bytes be32Of(uint32_t v) {
    Bytes d(4);
    putBe32(d.data(), v);
    return d;
}

Bytes dataOf(const Bytes& reply) {
    return {reply.begin() + 6, reply.end() - 2};
}

// What the host keeps of a collected record.
bool hostWouldStore(const NodeRecord& r) {
    const float t = fromTenths(r.temp), h = fromTenths(r.rh);
    return r.stamp != kNoTimeStamp && t >= -40.0f && t <= 125.0f && h >= 0.0f && h <= 100.0f;
}

// A local time well inside the stamp range, on a whole period of the live wave.
std::time_t localTime(int year, int mon, int day, int h, int m, int s) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

class NodeSimTest : public ::testing::Test {
protected:
    NodeSimTest() : sim(7, [this] { return now; }) {
        LiveModel flat;
        flat.baseTemp = 25.0;
        flat.baseRh = 57.0;
        flat.tempSwing = flat.rhSwing = flat.noise = 0.0;
        sim.setLiveModel(flat);
    }

    std::optional<Bytes> ask(uint8_t code, Bytes data = {}, uint16_t host = 1) {
        return sim.handle(request(code, sim.id(), std::move(data), host));
    }

    uint8_t writeResult(uint8_t code, Bytes data) {
        const auto r = ask(code, std::move(data));
        EXPECT_TRUE(r.has_value()) << std::hex << int(code);
        if (!r)
            return 0xEE;
        EXPECT_EQ(r->size(), 9u);
        EXPECT_EQ((*r)[5], cmd::reply(code));
        return (*r)[6];
    }

    std::time_t now = localTime(2024, 3, 15, 12, 0, 0);
    NodeSim sim;
};

}  // namespace

TEST_F(NodeSimTest, EveryReadIsAnsweredWithItsCodeLayoutAndValues) {
    NodeSettings s = sim.settings();
    s.tempUp = 300;
    s.tempLow = -100;
    s.rhUp = 855;
    s.rhLow = 150;
    s.tempOffset = 3;
    s.rhOffset = -12;
    s.normalInterval = 90061;
    s.alarmInterval = 45;
    sim.setSettings(s);
    sim.appendRecord({3600, -200, 451});
    sim.appendRecord({7200, 215, 603});

    struct Case {
        uint8_t code;
        Bytes data;
        Bytes want;
    };
    const Case cases[] = {
        {cmd::kIdentify, {}, {}},
        // 25.0 + 0.3 offset, 57.0 − 1.2 offset
        {cmd::kReadRealtime, {}, {0x00, 0xFD, 0x02, 0x2E}},
        {cmd::kReadTempLimits, {}, {0x01, 0x2C, 0xFF, 0x9C}},
        {cmd::kReadRHLimits, {}, {0x03, 0x57, 0x00, 0x96}},
        {cmd::kReadDValues, {}, {0x00, 0x03, 0xFF, 0xF4}},
        {cmd::kReadNormalInterval, {}, be32Of(90061)},
        {cmd::kReadAlarmInterval, {}, be32Of(45)},
        {cmd::kReadCmd17, {}, Bytes(NodeSim::kCmd17Data.begin(), NodeSim::kCmd17Data.end())},
        {cmd::kReadRecordCount, {}, be32Of(2)},
        {cmd::kReadRecord, be32Of(1), {0, 0, 0, 1, 0, 0, 0x0E, 0x10, 0xFF, 0x38, 0x01, 0xC3}},
        {cmd::kReadRecord, be32Of(2), {0, 0, 0, 2, 0, 0, 0x1C, 0x20, 0x00, 0xD7, 0x02, 0x5B}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << int(c.code));
        const auto r = ask(c.code, c.data, 0x1234);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->size(), 8 + c.want.size());
        EXPECT_TRUE(isValidFrame(*r));
        EXPECT_EQ((*r)[0], 0x00);
        EXPECT_EQ((*r)[1], 7);
        EXPECT_EQ((*r)[2], 0x12);  // high byte of the host code
        EXPECT_EQ((*r)[3], 7);
        EXPECT_EQ((*r)[4], r->size() - 7);
        EXPECT_EQ((*r)[5], cmd::reply(c.code));
        EXPECT_EQ(dataOf(*r), c.want);
    }
}

TEST_F(NodeSimTest, RealtimeReplyCarriesTheKnownValues) {
    sim.setId(1);
    const auto r = ask(cmd::kReadRealtime);
    ASSERT_TRUE(r.has_value());
    // The known reply for 25.0 °C and 57.0 %RH, byte for byte.
    const Bytes known = {0x00, 0x01, 0x00, 0x01, 0x05, 0x90, 0x00, 0xFA, 0x02, 0x3A, 0xE3, 0x21};
    EXPECT_EQ(*r, known);
    EXPECT_EQ(fromTenths(static_cast<int16_t>(be16(*r, 6))), 25.0f);
    EXPECT_EQ(fromTenths(static_cast<int16_t>(be16(*r, 8))), 57.0f);
}

TEST_F(NodeSimTest, WritesAreStoredAsSentAndReadBack) {
    struct Case {
        const char* what;
        uint8_t write;
        Bytes data;
        uint8_t read;
        Bytes readBack;
    };
    const Case cases[] = {
        // 25.3 travels as 252 and so reads back as 25.2
        {"temp limits",
         cmd::kSetTempLimits,
         tenthsPair(25.3f, -10.0f),
         cmd::kReadTempLimits,
         {0x00, 0xFC, 0xFF, 0x9C}},
        {"rh limits",
         cmd::kSetRHLimits,
         tenthsPair(90.0f, 10.5f),
         cmd::kReadRHLimits,
         {0x03, 0x84, 0x00, 0x69}},
        {"offsets",
         cmd::kSetDValues,
         tenthsPair(-1.5f, 2.0f),
         cmd::kReadDValues,
         {0xFF, 0xF1, 0x00, 0x14}},
        {"normal interval", cmd::kSetNormalInterval, be32Of(1000000), cmd::kReadNormalInterval,
         be32Of(1000000)},
        {"alarm interval", cmd::kSetAlarmInterval, be32Of(30), cmd::kReadAlarmInterval, be32Of(30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(writeResult(c.write, c.data), 1);
        const auto r = ask(c.read);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(dataOf(*r), c.readBack);
    }
    EXPECT_EQ(fromTenths(sim.settings().tempUp), 25.2f);
    EXPECT_EQ(sim.settings().tempLow, -100);

    // The stored offsets correct the live reading.
    const auto live = ask(cmd::kReadRealtime);
    ASSERT_TRUE(live.has_value());
    EXPECT_EQ(dataOf(*live), (Bytes{0x00, 0xEB, 0x02, 0x4E}));  // 23.5 °C, 59.0 %RH

    EXPECT_EQ(writeResult(cmd::kWriteCmd51, {0x05}), 1);
    EXPECT_EQ(sim.settings().cmd51Value, 5);
}

TEST_F(NodeSimTest, NewIdTakesEffectAndTheOldOneIsIgnored) {
    const auto r = sim.handle(request(cmd::kSetNodeId, 7, {0x00, 42}));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)[5], 0xD0);
    EXPECT_EQ((*r)[6], 1);
    EXPECT_EQ((*r)[3], 7);  // answered as the node the request was sent to
    EXPECT_EQ(sim.id(), 42);

    EXPECT_FALSE(sim.handle(request(cmd::kReadRealtime, 7)).has_value());
    const auto byNew = sim.handle(request(cmd::kReadRealtime, 42));
    ASSERT_TRUE(byNew.has_value());
    EXPECT_EQ((*byNew)[3], 42);
    const auto ident = sim.handle(request(cmd::kIdentify, 0));
    ASSERT_TRUE(ident.has_value());
    EXPECT_EQ((*ident)[3], 42);

    // 0 is the broadcast address, never a node's ID.
    const auto zero = sim.handle(request(cmd::kSetNodeId, 42, {0x00, 0x00}));
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ((*zero)[6], 0);
    EXPECT_EQ(sim.id(), 42);
}

TEST_F(NodeSimTest, ClockSetMovesNodeTimeAndStamps) {
    const std::time_t target = now + 3 * 3600 + 17;
    std::tm tm{};
    localtime_r(&target, &tm);
    const auto fields = encodeNodeTime(tm);
    EXPECT_EQ(writeResult(cmd::kSetNodeTime, Bytes(fields.begin(), fields.end())), 1);
    EXPECT_EQ(sim.nodeNow(), target);
    EXPECT_EQ(sim.settings().clockOffset, 3 * 3600 + 17);

    // The node clock keeps running with the host clock.
    now += 60;
    EXPECT_EQ(sim.nodeNow(), target + 60);
    sim.generateLog(1);
    ASSERT_EQ(sim.records().size(), 1u);
    EXPECT_EQ(nodeTimeToTimeT(sim.records()[0].stamp), target + 60);
}

TEST_F(NodeSimTest, ImpossibleClockFieldsAreRefused) {
    struct Case {
        const char* what;
        Bytes fields;  // year (2), month, day, hour, minute, second, weekday
    };
    const Case cases[] = {
        {"month 13", {0x07, 0xE8, 13, 1, 0, 0, 0, 1}},
        {"month 0", {0x07, 0xE8, 0, 1, 0, 0, 0, 1}},
        {"30 February", {0x07, 0xE8, 2, 30, 0, 0, 0, 1}},
        {"day 0", {0x07, 0xE8, 1, 0, 0, 0, 0, 1}},
        {"hour 24", {0x07, 0xE8, 1, 1, 24, 0, 0, 1}},
        {"minute 60", {0x07, 0xE8, 1, 1, 0, 60, 0, 1}},
        {"second 60", {0x07, 0xE8, 1, 1, 0, 0, 60, 1}},
        {"before 2000", {0x07, 0xCF, 12, 31, 23, 59, 59, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(writeResult(cmd::kSetNodeTime, c.fields), 0);
        EXPECT_EQ(sim.settings().clockOffset, 0);
    }
    // 29 February of a leap year is a real day.
    EXPECT_EQ(writeResult(cmd::kSetNodeTime, {0x07, 0xE8, 2, 29, 8, 30, 0, 4}), 1);
    EXPECT_EQ(sim.nodeNow(), localTime(2024, 2, 29, 8, 30, 0));
}

TEST_F(NodeSimTest, StampsCountFromLocalStartOf2000) {
    EXPECT_EQ(NodeSim::stampOf(nodeTimeToTimeT(0)), 0u);
    EXPECT_EQ(NodeSim::stampOf(nodeTimeToTimeT(86400)), 86400u);
    EXPECT_EQ(NodeSim::stampOf(nodeTimeToTimeT(0) - 100), 0u);  // no stamps before 2000
}

TEST_F(NodeSimTest, GeneratedLogEndsNowAtTheNormalInterval) {
    sim.setLiveModel(LiveModel{});  // wave and noise
    NodeSettings s = sim.settings();
    s.normalInterval = 600;
    sim.setSettings(s);
    sim.generateLog(50);

    const auto count = ask(cmd::kReadRecordCount);
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(be32(*count, 6), 50u);
    const auto& log = sim.records();
    ASSERT_EQ(log.size(), 50u);
    EXPECT_EQ(log.back().stamp, sim.nodeStamp());
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i + 1);
        if (i > 0) {
            EXPECT_EQ(log[i].stamp - log[i - 1].stamp, 600u);
        }
        EXPECT_TRUE(hostWouldStore(log[i]));
        // Around 22 °C and 55 %RH, well inside any sensible limits.
        EXPECT_NEAR(fromTenths(log[i].temp), 22.0f, 2.0f);
        EXPECT_NEAR(fromTenths(log[i].rh), 55.0f, 6.0f);
        const auto r = ask(cmd::kReadRecord, be32Of(static_cast<uint32_t>(i + 1)));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(be32(*r, 6), i + 1);
        EXPECT_EQ(be32(*r, 10), log[i].stamp);
        EXPECT_EQ(static_cast<int16_t>(be16(*r, 14)), log[i].temp);
        EXPECT_EQ(static_cast<int16_t>(be16(*r, 16)), log[i].rh);
    }
}

TEST_F(NodeSimTest, EveryKthRecordIsSpoiledInTurn) {
    sim.generateLog(14, 3);
    const auto& log = sim.records();
    ASSERT_EQ(log.size(), 14u);
    for (std::size_t n = 1; n <= log.size(); ++n)
        EXPECT_EQ(hostWouldStore(log[n - 1]), n % 3 != 0) << "record " << n;
    EXPECT_EQ(log[2].stamp, kNoTimeStamp);
    EXPECT_EQ(log[5].temp, 1251);
    EXPECT_EQ(log[8].rh, -1);
    EXPECT_EQ(log[11].rh, 1001);
    // Spoiling touches one field only.
    EXPECT_EQ(log[5].stamp, log[4].stamp + sim.settings().normalInterval);
}

TEST_F(NodeSimTest, RecordNumberOutsideTheLogHasNoTime) {
    sim.generateLog(3);
    for (uint32_t n : {0u, 4u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(n);
        const auto r = ask(cmd::kReadRecord, be32Of(n));
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->size(), 20u);
        EXPECT_EQ(be32(*r, 6), n);
        EXPECT_EQ(be32(*r, 10), kNoTimeStamp);
    }
}

TEST_F(NodeSimTest, ClearEmptiesTheLogEvenWhenWritesAreRefused) {
    sim.generateLog(5);
    sim.setRefuseWrites(true);
    const auto r = ask(cmd::kClearRecords);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)[5], 0xD9);
    EXPECT_EQ((*r)[6], 1);
    EXPECT_TRUE(sim.records().empty());
    const auto count = ask(cmd::kReadRecordCount);
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(be32(*count, 6), 0u);
}

TEST_F(NodeSimTest, RefusedWritesChangeNothing) {
    sim.setRefuseWrites(true);
    const NodeSettings before = sim.settings();
    std::tm tm{};
    localtime_r(&now, &tm);
    const auto clock = encodeNodeTime(tm);
    struct Case {
        uint8_t code;
        Bytes data;
    };
    const Case cases[] = {
        {cmd::kSetNodeId, {0x00, 9}},
        {cmd::kWriteCmd51, {0x03}},
        {cmd::kSetTempLimits, tenthsPair(30.0f, 10.0f)},
        {cmd::kSetRHLimits, tenthsPair(70.0f, 30.0f)},
        {cmd::kSetDValues, tenthsPair(1.0f, 1.0f)},
        {cmd::kSetNormalInterval, be32Of(10)},
        {cmd::kSetAlarmInterval, be32Of(10)},
        {cmd::kSetNodeTime, Bytes(clock.begin(), clock.end())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writeResult(c.code, c.data), 0) << std::hex << int(c.code);
    EXPECT_EQ(sim.settings(), before);

    sim.setRefuseWrites(false);
    EXPECT_EQ(writeResult(cmd::kSetAlarmInterval, be32Of(10)), 1);
}

TEST_F(NodeSimTest, HostCodeFilterSilencesOtherHosts) {
    sim.setHostCodeFilter(5);
    EXPECT_FALSE(sim.handle(request(cmd::kIdentify, 0, {}, 1)).has_value());
    EXPECT_FALSE(ask(cmd::kReadRealtime, {}, 1).has_value());
    EXPECT_FALSE(ask(cmd::kSetAlarmInterval, be32Of(10), 1).has_value());
    EXPECT_EQ(sim.settings().alarmInterval, NodeSettings{}.alarmInterval);
    const auto r = ask(cmd::kReadRealtime, {}, 5);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)[3], 7);
    // The node still heard them.
    EXPECT_EQ(sim.requestCount(cmd::kReadRealtime), 2u);
    EXPECT_EQ(sim.repliesMade(), 1u);
}

TEST_F(NodeSimTest, OnlyIdentificationReachesEveryNode) {
    EXPECT_FALSE(sim.handle(request(cmd::kReadRealtime, 8)).has_value());
    EXPECT_FALSE(sim.handle(request(cmd::kSetNodeId, 8, {0x00, 3})).has_value());
    EXPECT_FALSE(sim.handle(request(cmd::kClearRecords, 0)).has_value());
    EXPECT_EQ(sim.id(), 7);

    Bytes ident = request(cmd::kIdentify, 0);
    for (uint8_t byte1 : {0x00, 0x07, 0x63}) {
        ident[1] = byte1;
        const auto r = sim.handle(reseal(ident));
        ASSERT_TRUE(r.has_value()) << int(byte1);
        EXPECT_EQ((*r)[3], 7);
        EXPECT_EQ((*r)[5], 0x81);
        EXPECT_EQ(r->size(), 8u);
    }
}

TEST_F(NodeSimTest, MalformedInputIsIgnoredAndHarmless) {
    sim.generateLog(2);
    const NodeSettings before = sim.settings();
    Bytes badCrc = request(cmd::kSetAlarmInterval, 7, be32Of(5));
    badCrc.back() ^= 0x01;
    Bytes longer = request(cmd::kReadRealtime, 7);
    longer.push_back(0x00);
    Bytes notZero = request(cmd::kClearRecords, 7);
    notZero[0] = 0x01;
    // Well-sealed frames whose length does not fit their command.
    Bytes shortWrite = reseal(request(cmd::kSetTempLimits, 7, {}));
    shortWrite.resize(8);
    shortWrite = reseal(shortWrite);
    Bytes longRead = request(cmd::kReadRecordCount, 7);
    longRead.insert(longRead.begin() + 6, 0x00);
    longRead = reseal(longRead);
    Bytes unknown = reseal(request(0x77, 7));

    const Bytes cases[] = {{},
                           {0x00},
                           {0x00, 0x07, 0x00, 0x01, 0x01},
                           badCrc,
                           longer,
                           notZero,
                           shortWrite,
                           longRead,
                           unknown,
                           Bytes(300, 0x00)};
    for (const auto& c : cases) EXPECT_FALSE(sim.handle(c).has_value()) << "size " << c.size();
    EXPECT_EQ(sim.settings(), before);
    EXPECT_EQ(sim.records().size(), 2u);

    // Random sealed frames of every size: nothing may read past them.
    std::mt19937 rng(7);
    for (int i = 0; i < 5000; ++i) {
        Bytes f(8 + rng() % 20);
        for (auto& b : f) b = static_cast<uint8_t>(rng());
        f[0] = 0x00;
        f[1] = rng() % 2 ? 7 : f[1];
        if (rng() % 2)
            f[5] = static_cast<uint8_t>(0x10 + rng() % 0x4A);
        [[maybe_unused]] auto r = sim.handle(reseal(f));
    }
    sim.setId(7);
    EXPECT_TRUE(ask(cmd::kReadRealtime).has_value());
}

TEST_F(NodeSimTest, CountsRequestsAndKeepsTheLatest) {
    for (int i = 0; i < 40; ++i) ask(cmd::kReadRealtime);
    ask(cmd::kReadRecord, be32Of(9));
    sim.handle(request(cmd::kReadTempLimits, 99));  // another node's, still on the bus
    sim.handle(Bytes{0x01, 0x02});

    EXPECT_EQ(sim.requestCount(cmd::kReadRealtime), 40u);
    EXPECT_EQ(sim.requestCount(cmd::kReadRecord), 1u);
    EXPECT_EQ(sim.requestCount(cmd::kReadTempLimits), 1u);
    EXPECT_EQ(sim.totalRequests(), 42u);
    EXPECT_EQ(sim.badFrames(), 1u);
    EXPECT_EQ(sim.repliesMade(), 41u);
    ASSERT_EQ(sim.lastRequests().size(), NodeSim::kKeptRequests);
    EXPECT_EQ(sim.lastRequests().back(), request(cmd::kReadTempLimits, 99));
    EXPECT_EQ(sim.lastRequests()[sim.lastRequests().size() - 2],
              request(cmd::kReadRecord, 7, be32Of(9)));

    sim.resetCounters();
    EXPECT_EQ(sim.totalRequests(), 0u);
    EXPECT_EQ(sim.requestCount(cmd::kReadRealtime), 0u);
    EXPECT_TRUE(sim.lastRequests().empty());
}

TEST_F(NodeSimTest, LiveValuesFollowTheWaveWithinTheNoise) {
    LiveModel m;
    m.baseTemp = 20.0;
    m.baseRh = 50.0;
    m.tempSwing = 2.0;
    m.rhSwing = 10.0;
    m.periodS = 600.0;
    m.noise = 0.0;
    sim.setLiveModel(m);
    now = 600 * 3000000 + 150;  // a quarter period: the wave's top
    EXPECT_EQ(sim.liveReading().temp, 220);
    EXPECT_EQ(sim.liveReading().rh, 400);  // humidity runs opposite
    now += 300;
    EXPECT_EQ(sim.liveReading().temp, 180);
    EXPECT_EQ(sim.liveReading().rh, 600);

    m.noise = 0.3;
    sim.setLiveModel(m);
    bool varied = false;
    const LiveReading first = sim.liveReading();
    for (int i = 0; i < 200; ++i) {
        const LiveReading r = sim.liveReading();
        EXPECT_NEAR(r.temp, 180, 3);
        EXPECT_NEAR(r.rh, 600, 3);
        varied = varied || r.temp != first.temp || r.rh != first.rh;
    }
    EXPECT_TRUE(varied);

    // A sensor cannot report humidity above 100 %, whatever the offset.
    NodeSettings s = sim.settings();
    s.rhOffset = 600;
    sim.setSettings(s);
    EXPECT_EQ(sim.liveReading().rh, 1000);
}
