#include "link/NodeReplies.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "link/Crc16.h"
#include "link/Recorder.h"
#include "link/NodeFrame.h"
#include "support/RecordingNotifier.h"

using namespace vth;

namespace {

RxInstruct reply(uint8_t code, uint8_t node, std::vector<uint8_t> data) {
    Instruct i = buildRequest(code, node, 1, data);
    // A reply names the answering node in byte 3.
    i.frame[3] = node;
    putBe16(&i.frame[i.len - 2], Crc16({i.frame.data(), static_cast<std::size_t>(i.len - 2)}));
    RxInstruct rx;
    std::copy(i.frame.begin(), i.frame.begin() + i.len, rx.frame.begin());
    rx.len = i.len;
    return rx;
}

std::vector<int> codes(const std::vector<Instruct>& q) {
    std::vector<int> out;
    for (const auto& i : q)
        out.push_back(i.cmd);
    return out;
}

struct NodeRepliesTest : ::testing::Test {
    SysSettings settings;
    PointTable points;
    test::RecordingNotifier notifier;
    CComm485 link{settings, points, notifier};
    NodeReplies replies{link, points, settings, notifier};
};

}  // namespace

TEST_F(NodeRepliesTest, IdentificationBindsTheNodeAndQueuesItsReadsInServiceOrder) {
    settings.AutoSyncNodeTime = 1;
    replies.OnFrame(reply(0x81, 7, {}));
    EXPECT_EQ(points.CurPointIndex, 6);
    EXPECT_EQ(points[6].Id, 7);
    EXPECT_EQ(points[6].TileWnd, 0);
    EXPECT_EQ(notifier.boundPoint(), 6);
    // Clock first (queue 0), settings and count (queue 1), then 0x17 and the live read.
    EXPECT_EQ(codes(link.queuedRequests()),
              (std::vector<int>{0x57, 0x12, 0x13, 0x14, 0x15, 0x16, 0x51, 0x18, 0x17, 0x10}));
    for (const auto& i : link.queuedRequests())
        EXPECT_EQ(i.frame[1], 7) << std::hex << i.cmd;
}

TEST_F(NodeRepliesTest, NoClockWriteWhenNodeTimeSyncIsOff) {
    settings.AutoSyncNodeTime = 0;
    replies.OnFrame(reply(0x81, 2, {}));
    EXPECT_EQ(codes(link.queuedRequests()),
              (std::vector<int>{0x12, 0x13, 0x14, 0x15, 0x16, 0x51, 0x18, 0x17, 0x10}));
}

TEST_F(NodeRepliesTest, IdentificationOfNodeZeroIsIgnored) {
    replies.OnFrame(reply(0x81, 0, {}));
    EXPECT_EQ(points.CurPointIndex, 0);
    EXPECT_EQ(link.queuedCount(), 0u);
    EXPECT_EQ(notifier.boundPoint(), -1);
}

TEST_F(NodeRepliesTest, RealtimeReplyUpdatesTheCurrentPointWhateverItsByte3Says) {
    replies.OnFrame(reply(0x81, 5, {}));
    replies.OnFrame(reply(0x90, 3, {0x00, 0xFA, 0x02, 0x3A}));
    EXPECT_FLOAT_EQ(points[4].Temp, 25.0f);
    EXPECT_FLOAT_EQ(points[4].RH, 57.0f);
    EXPECT_EQ(points[4].LinkState, kOnline);
    EXPECT_EQ(points[2].LinkState, kNotPolled);
    replies.OnFrame(reply(0x90, 5, {0xFF, 0x38, 0x00, 0x00}));
    EXPECT_FLOAT_EQ(points[4].Temp, -20.0f);
}

TEST_F(NodeRepliesTest, ShortOrUnknownRepliesChangeNothing) {
    // A 0x90 whose length byte covers only the temperature: the humidity was never sent.
    replies.OnFrame(reply(0x90, 1, {0x00, 0xFA}));
    replies.OnFrame(reply(0x7E, 1, {1, 2, 3, 4}));
    RxInstruct tiny;
    tiny.len = 3;
    replies.OnFrame(tiny);
    EXPECT_EQ(points[0].LinkState, kNotPolled);
    EXPECT_EQ(points[0].Temp, kNoValue);
    EXPECT_EQ(link.queuedCount(), 0u);
}

TEST_F(NodeRepliesTest, WriteResultsReadBackOrReport) {
    replies.OnFrame(reply(0x81, 4, {}));
    struct Case {
        uint8_t code;
        uint8_t result;
        std::vector<int> queued;  // what the reply adds to the queues
        const char* message;      // nullptr: none
    };
    const Case cases[] = {
        {0xD2, 1, {0x12}, nullptr},
        {0xD3, 1, {0x13}, nullptr},
        {0xD4, 1, {0x14}, nullptr},
        {0xD5, 1, {0x15}, nullptr},
        {0xD6, 1, {0x16}, nullptr},
        {0xD7, 1, {}, nullptr},
        {0xD1, 1, {}, nullptr},
        {0xD1, 0, {0x51}, nullptr},  // repeated, without a message, up to the re-send limit
        {0xD0, 0, {}, "设置节点ID失败，请重新设置！"},
        {0xD2, 0, {}, "设置节点温度报警上下限失败，请重新设置！"},
        {0xD3, 2, {}, "设置节点湿度报警上下限失败，请重新设置！"},
        {0xD4, 0, {}, "设置节点温湿度补差值失败，请重新设置！"},
        {0xD5, 0, {}, "设置正常态存储时间间隔失败，请重新设置！"},
        {0xD6, 0, {}, "设置报警态存储时间间隔失败，请重新设置！"},
        {0xD7, 0, {}, "同步节点时间失败，请检测系统时间是否正确！"},
    };
    for (const auto& c : cases) {
        link.ClearSendQueues();
        const auto before = notifier.messages().size();
        // Read-backs go to the node named in the reply, here 9.
        replies.OnFrame(reply(c.code, 9, {c.result}));
        EXPECT_EQ(codes(link.queuedRequests()), c.queued) << std::hex << int(c.code);
        for (const auto& i : link.queuedRequests())
            EXPECT_EQ(i.frame[1], i.cmd == 0x51 ? 4 : 9) << std::hex << int(c.code);
        const auto msgs = notifier.messages();
        if (c.message) {
            ASSERT_EQ(msgs.size(), before + 1) << std::hex << int(c.code);
            EXPECT_EQ(msgs.back().text, c.message);
            EXPECT_EQ(msgs.back().caption, "");
        } else {
            EXPECT_EQ(msgs.size(), before) << std::hex << int(c.code);
        }
    }
}

TEST_F(NodeRepliesTest, RefusedCmd51IsRepeatedOnlyUpToTheResendLimit) {
    // A node refusing 0x51 once took 20,095 writes in 2 s and starved every poll.
    settings.SendRetryLimit = 3;
    for (int identification = 0; identification < 2; ++identification) {
        replies.OnFrame(reply(0x81, 4, {}));
        std::size_t resent = 0;
        for (int refusal = 0; refusal < 10; ++refusal) {
            link.ClearSendQueues();
            replies.OnFrame(reply(0xD1, 4, {0}));
            resent += link.queuedCount();
        }
        EXPECT_EQ(resent, 3u) << "identification " << identification;
    }
}

TEST_F(NodeRepliesTest, NodeIdChangeConfirmedDropsEverythingQueuedAndIdentifies) {
    link.ReadRealtime(4);
    link.ReadRecord(4, 17);
    link.SetTempLimits(4, 30.0f, 10.0f);
    replies.OnFrame(reply(0xD0, 4, {1}));
    EXPECT_EQ(codes(link.queuedRequests()), (std::vector<int>{0x01}));
}

TEST_F(NodeRepliesTest, IntervalRepliesSplitSecondsWithEightBitHours) {
    const struct {
        uint8_t code;
        uint32_t seconds;
        int h, m, s;
    } cases[] = {{0x95, 90061, 25, 1, 1}, {0x96, 1000000, 21, 46, 40}, {0x95, 1800, 0, 30, 0}};
    for (const auto& c : cases) {
        uint8_t d[4];
        putBe32(d, c.seconds);
        replies.OnFrame(reply(c.code, 1, {d, d + 4}));
        const auto& iv = c.code == 0x95 ? settings.NormalInterval : settings.AlarmInterval;
        EXPECT_EQ(iv.hours, c.h) << c.seconds;
        EXPECT_EQ(iv.minutes, c.m) << c.seconds;
        EXPECT_EQ(iv.seconds, c.s) << c.seconds;
    }
}

TEST_F(NodeRepliesTest, RecordRepliesOutsideARunningCollectionAreIgnored) {
    uint8_t d[12] = {};
    putBe32(d, 1);
    putBe32(d + 4, 3600);
    replies.OnFrame(reply(0x99, 1, {d, d + 12}));
    replies.flushStorage();
    EXPECT_EQ(link.queuedCount(), 0u);
    EXPECT_EQ(replies.history().syncedCount, 0u);
}

TEST_F(NodeRepliesTest, ManualStartRefusesWhileBusyOrWhenEverythingIsCollected) {
    EXPECT_EQ(replies.StartHistorySync(), NodeReplies::SyncStart::AllDone);
    EXPECT_TRUE(notifier.waitForMessage("所有数据已经同步完成！"));
    replies.history().recordCount = 10;
    replies.history().syncedCount = 4;
    EXPECT_EQ(replies.StartHistorySync(), NodeReplies::SyncStart::Started);
    replies.flushStorage();
    ASSERT_EQ(link.queuedCount(), 1u);
    EXPECT_EQ(be32(link.queuedRequests()[0].frame, 6), 5u);
    EXPECT_EQ(replies.StartHistorySync(), NodeReplies::SyncStart::Busy);
    EXPECT_TRUE(notifier.waitForMessage("正在同步数据！"));
}

TEST_F(NodeRepliesTest, GivingUpOnTheAwaitedRecordEndsTheCollection) {
    replies.history().recordCount = 10;
    replies.history().syncedCount = 4;
    replies.StartHistorySync();
    replies.flushStorage();
    const Instruct awaited = link.queuedRequests()[0];
    // An unanswered try that will be re-sent changes nothing; the last one ends it.
    replies.OnUnanswered(awaited, false);
    replies.flushStorage();
    EXPECT_EQ(replies.history().syncing, 1);
    replies.OnUnanswered(awaited, true);
    replies.flushStorage();
    EXPECT_EQ(replies.history().syncing, 0);
    EXPECT_EQ(replies.history().syncedCount, 4u);
    // The operator can start it again from the same record.
    EXPECT_EQ(replies.StartHistorySync(), NodeReplies::SyncStart::Started);
}

TEST_F(NodeRepliesTest, ANodeIdChangeEndsACollectionInProgress) {
    // Before: the flag stayed set and the manual start said "正在同步数据！" for ever.
    replies.history().recordCount = 10;
    replies.history().syncedCount = 4;
    ASSERT_EQ(replies.StartHistorySync(), NodeReplies::SyncStart::Started);
    replies.flushStorage();
    replies.OnFrame(reply(0xD0, 4, {1}));
    replies.flushStorage();
    EXPECT_EQ(replies.history().syncing, 0);
    EXPECT_EQ(codes(link.queuedRequests()), (std::vector<int>{0x01}));
    EXPECT_NE(replies.StartHistorySync(), NodeReplies::SyncStart::Busy);
}

TEST(Recorder, ClockBefore2016IsRefused) {
    std::tm t{};
    t.tm_mday = 31;
    t.tm_mon = 11;
    t.tm_year = 2015 - 1900;
    t.tm_hour = 23;
    t.tm_isdst = -1;
    EXPECT_FALSE(Recorder::ClockIsValid(std::mktime(&t)));
    t.tm_year = 2016 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_hour = 0;
    EXPECT_TRUE(Recorder::ClockIsValid(std::mktime(&t)));
}

TEST_F(NodeRepliesTest, RandomShortRepliesChangeNothing) {
    // Replies are accepted by length and check value alone; one that stops before the
    // fields its handler reads must leave every trace of the program untouched.
    std::mt19937 rng(7);
    const struct {
        uint8_t code;
        std::size_t dataNeeded;
    } kinds[] = {{0x90, 4}, {0x92, 4}, {0x93, 4}, {0x94, 4}, {0x95, 4}, {0x96, 4}, {0x98, 4},
                 {0x99, 12}, {0xD0, 1}, {0xD1, 1}, {0xD2, 1}, {0xD3, 1}, {0xD4, 1}, {0xD5, 1},
                 {0xD6, 1}, {0xD7, 1}};
    const auto snapshot = [&] {
        const MonitorPoint& p = points.current();
        return std::vector<double>{p.Temp, p.RH, p.TempWarnUp, p.TempWarnLow, p.RHWarnUp,
                                   p.RHWarnLow, p.TempDValue, p.RHDValue,
                                   static_cast<double>(p.LinkState),
                                   static_cast<double>(settings.NormalInterval.minutes),
                                   static_cast<double>(settings.AlarmInterval.minutes),
                                   static_cast<double>(replies.history().recordCount),
                                   static_cast<double>(link.queuedCount()),
                                   static_cast<double>(notifier.messages().size())};
    };
    for (int round = 0; round < 2000; ++round) {
        const auto& k = kinds[rng() % std::size(kinds)];
        std::vector<uint8_t> data(rng() % k.dataNeeded);
        for (auto& b : data)
            b = static_cast<uint8_t>(rng());
        const auto before = snapshot();
        replies.OnFrame(reply(k.code, static_cast<uint8_t>(1 + rng() % 255), data));
        replies.flushStorage();
        ASSERT_EQ(snapshot(), before) << std::hex << int(k.code) << " with " << data.size();
    }
}
