// The link against the simulated node over a real pseudo-terminal: what a real line
// does to frames (splits, two in one read, garbage, a device that goes and comes back).
#include "link/CComm485.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "SimServer.h"
#include "link/NodeFrame.h"
#include "link/NodeReplies.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

using namespace vth;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

// Each test gets a simulated node at address 7 behind a pseudo-terminal, a link and a reply
// handler over one point table, and logs of the command codes written and the reply codes
// received; the mutex guards the logs because the link's callbacks fill them while the test thread
// reads copies.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.PollIntervalMs = 50;
        settings.AutoSyncNodeTime = 1;
        settings.AutoSyncHistory = 0;
        ASSERT_TRUE(sim.start()) << sim.lastError();
        // onWrite is called with m_mutex held, so a hook must not call written(), writes() or
        // replies(): std::mutex is not recursive and the call would deadlock.
        link.setWriteObserver([this](const Instruct& i) {
            std::lock_guard lock(m_mutex);
            m_written.push_back(i.cmd);
            if (onWrite)
                onWrite(i);
        });
    }
    void TearDown() override { link.Close(); }

    std::vector<int> written() {
        std::lock_guard lock(m_mutex);
        return m_written;
    }
    int writes(int code) {
        int n = 0;
        for (int c : written())
            n += c == code;
        return n;
    }
    // Counts requests of this code as the simulated node received them, not as the link wrote
    // them.
    uint64_t heard(uint8_t code) {
        uint64_t n = 0;
        sim.withNode([&](NodeSim& s) { n = s.requestCount(code); });
        return n;
    }
    // Records reply codes instead of acting on them.
    void recordReplies() {
        // The handler logs only byte 5 of each received frame, the byte these tests compare with
        // reply codes.
        link.setFrameHandler([this](const RxInstruct& rx) {
            std::lock_guard lock(m_mutex);
            m_replies.push_back(rx.frame[5]);
        });
    }
    std::vector<int> replies() {
        std::lock_guard lock(m_mutex);
        return m_replies;
    }

    SysSettings settings;
    PointTable points;
    test::RecordingNotifier notifier;
    // Declaration order matters: link takes settings, points and notifier, and nodeReplies takes
    // link, so each comes after what it is built from.
    SimServer sim{NodeSim(7)};
    CComm485 link{settings, points, notifier};
    NodeReplies nodeReplies{link, points, settings, notifier};
    std::function<void(const Instruct&)> onWrite;

private:
    std::mutex m_mutex;
    std::vector<int> m_written;
    std::vector<int> m_replies;
};

}  // namespace

TEST_F(LinkTest, IdentifiesTheNodeThenPollsIt) {
    points[0].Id = 1;  // the loaded table: polls go to node 1 before identification
    nodeReplies.attach();
    link.Open(sim.slavePath());
    link.RequestNodeId();
    // Node 7 is expected at index 6, one below its address, as node 3 is at index 2 in the replug
    // test.
    ASSERT_TRUE(waitUntil([&] { return points[6].LinkState == kOnline; }));
    EXPECT_EQ(points.CurPointIndex, 6);
    EXPECT_EQ(notifier.boundPoint(), 6);
    // A baseline, then three more polls, so polling is shown to go on after identification rather
    // than stopping at one read.
    const auto polls = heard(cmd::kReadRealtime);
    ASSERT_TRUE(waitUntil([&] { return heard(cmd::kReadRealtime) >= polls + 3; }));
    // Every settings read of the identification reached the node, the clock first.
    for (uint8_t code : {0x57, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x51, 0x18})
        EXPECT_GE(heard(code), 1u) << std::hex << int(code);
    const auto w = written();
    const auto ident = std::find(w.begin(), w.end(), 0x01);
    ASSERT_NE(ident, w.end());
    // Both searches start at the identify write, so earlier writes cannot match; a missing code
    // gives end(), which compares last.
    const auto clock = std::find(ident, w.end(), 0x57);
    const auto limits = std::find(ident, w.end(), 0x12);
    EXPECT_LT(clock - w.begin(), limits - w.begin());
    EXPECT_TRUE(notifier.messages().empty());
}

TEST_F(LinkTest, PriorityZeroRequestGoesNextPastWaitingPolls) {
    recordReplies();
    sim.setReplyDelayMs(60);
    bool pushed = false;
    onWrite = [&](const Instruct& i) {
        // While the first poll waits for its answer, the clock setting is queued.
        if (i.cmd == cmd::kReadRealtime && !pushed) {
            pushed = true;
            link.SyncNodeTime(7);
        }
    };
    // All four polls are queued before Open, so the hook runs on the first one written and the
    // clock setting must go out second, ahead of the three polls still waiting.
    for (int i = 0; i < 4; ++i)
        link.ReadRealtime(7);
    link.Open(sim.slavePath());
    ASSERT_TRUE(waitUntil([&] { return written().size() >= 5; }));
    EXPECT_EQ(written(), (std::vector<int>{0x10, 0x57, 0x10, 0x10, 0x10}));
}

TEST_F(LinkTest, CorruptedRepliesAreDroppedAndTheRequestResent) {
    recordReplies();
    settings.SendRetryLimit = 3;
    sim.setCorrupt(true);
    link.Open(sim.slavePath());
    link.ReadDValues(7);
    // Two copies of the 0x14 request at the node show a resend after a corrupted reply, while
    // nothing reached the handler.
    ASSERT_TRUE(waitUntil([&] { return heard(0x14) >= 2; }, 3s));
    EXPECT_TRUE(replies().empty());
    sim.setCorrupt(false);
    ASSERT_TRUE(waitUntil([&] { return !replies().empty(); }, 3s));
    EXPECT_EQ(replies().front(), 0x94);
}

TEST_F(LinkTest, TwoFramesInOneReadAreBothHandled) {
    recordReplies();
    settings.SendRetryLimit = 0;  // no re-send of the held-back first request
    // The simulator delivers the first two replies together, so one read holds two frames that
    // must be split and handled in order.
    sim.coalesceNextReplies();
    link.Open(sim.slavePath());
    link.ReadTempLimits(7);
    link.ReadRHLimits(7);
    ASSERT_TRUE(waitUntil([&] { return replies().size() >= 2; }, 3s));
    EXPECT_EQ(replies(), (std::vector<int>{0x92, 0x93}));
}

TEST_F(LinkTest, GarbageOnTheLineIsSkipped) {
    recordReplies();
    link.Open(sim.slavePath());
    const std::vector<uint8_t> noise = {0xFF, 0x00, 0x13, 0x00, 0x00, 0xF7, 0x42};
    // Exactly one logged reply afterwards shows no noise was taken as a frame and the real reply
    // after it was still found.
    sim.sendRaw(noise);
    link.ReadTempLimits(7);
    ASSERT_TRUE(waitUntil([&] { return !replies().empty(); }, 3s));
    EXPECT_EQ(replies(), (std::vector<int>{0x92}));
}

TEST_F(LinkTest, CloseEndsTheThreadsPromptlyWhileARequestWaits) {
    // A 5 s reply delay keeps the request waiting; Close must return in under 1 s, so it cannot be
    // waiting out the reply.
    sim.setReplyDelayMs(5000);
    link.Open(sim.slavePath());
    link.ReadTempLimits(7);
    ASSERT_TRUE(waitUntil([&] { return writes(0x12) == 1; }));
    const auto t0 = std::chrono::steady_clock::now();
    link.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_FALSE(link.isRunning());
}

TEST(LinkReplug, ReopensTheSamePortNameAndIdentifiesAgain) {
    test::TempDir dir;
    SimServerOptions opts;
    // A fixed link path in a temporary folder lets the link reopen the same name after unplug and
    // replug.
    opts.linkPath = (dir / "ttyNODE").string();
    SimServer sim(NodeSim(3), opts);
    ASSERT_TRUE(sim.start()) << sim.lastError();
    SysSettings settings;
    settings.PollIntervalMs = 50;
    settings.AutoSyncHistory = 0;
    PointTable points;
    test::RecordingNotifier notifier;
    CComm485 link(settings, points, notifier);
    NodeReplies replies(link, points, settings, notifier);
    replies.attach();
    link.Open(opts.linkPath);
    link.RequestNodeId();
    ASSERT_TRUE(waitUntil([&] { return points[2].LinkState == kOnline; }));

    // Unplugging must raise PortLost and fault the point; the identify count taken before replug
    // makes the wait below need a fresh identification.
    ASSERT_TRUE(sim.unplug());
    ASSERT_TRUE(waitUntil([&] { return notifier.conditionActive(Condition::PortLost); }));
    ASSERT_TRUE(waitUntil([&] { return points[2].LinkState == kCommFault; }));

    uint64_t idents = 0;
    sim.withNode([&](NodeSim& s) { idents = s.requestCount(cmd::kIdentify); });
    ASSERT_TRUE(sim.replug());
    ASSERT_TRUE(waitUntil(
        [&] {
            uint64_t n = 0;
            sim.withNode([&](NodeSim& s) { n = s.requestCount(cmd::kIdentify); });
            return n > idents;
        },
        4s));
    ASSERT_TRUE(waitUntil([&] { return points[2].FailCount == 0 && points[2].LinkState == kOnline; }));
    EXPECT_FALSE(notifier.conditionActive(Condition::PortLost));
    // Closing before reading the event log stops the link from appending to it during the
    // comparison, which requires exactly one raise and one clear.
    link.Close();
    EXPECT_EQ(notifier.conditionEvents(Condition::PortLost),
              (std::vector<std::string>{"raise: 通信端口连接中断，正在等待重新连接！",
                                        "clear: 通信端口已恢复连接"}));
}
