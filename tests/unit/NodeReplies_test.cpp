#include "link/NodeReplies.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/Crc16.h"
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
