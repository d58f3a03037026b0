// The link against a scripted port on a clock the test moves: replies matched to their
// requests, late and stray frames, re-sends, a port absent at start or lost and back.
#include "link/CComm485.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <vector>

#include "NodeSim.h"
#include "link/NodeFrame.h"
#include "link/NodeReplies.h"
#include "support/FakeSerialPort.h"
#include "support/ManualClock.h"
#include "support/RecordingNotifier.h"
#include "support/WaitUntil.h"

using namespace vth;
using namespace std::chrono_literals;
using test::FakeSerialPort;

namespace {

std::vector<uint8_t> replyFrame(uint8_t requestCode, uint8_t node, std::vector<uint8_t> data = {}) {
    return NodeSim::makeReply(requestCode, node, 1, data);
}

class ScriptedLink : public ::testing::Test {
protected:
    ScriptedLink() {
        settings.PollIntervalMs = 500;
        settings.SendRetryLimit = 3;
        settings.AutoSyncHistory = 0;
        settings.AutoSyncNodeTime = 0;
        auto p = std::make_unique<FakeSerialPort>(clock);
        port = p.get();
        link = std::make_unique<CComm485>(settings, points, notifier, std::move(p), clock);
        port->setResponder([this](const FakeSerialPort::Bytes& req) {
            std::lock_guard lock(m_nodeMutex);
            std::vector<FakeSerialPort::Reply> out;
            if (auto r = node.handle(req)) {
                const auto d = delays.find(req[5]);
                out.push_back({*r, d == delays.end() ? 2ms : d->second});
            }
            return out;
        });
        link->setFrameHandler([this](const RxInstruct& rx) {
            std::lock_guard lock(m_mutex);
            m_frames.push_back(rx.frame[5]);
        });
        link->setUnansweredHandler([this](const Instruct& i, bool givenUp) {
            std::lock_guard lock(m_mutex);
            (givenUp ? m_givenUp : m_unanswered).push_back(i.cmd);
        });
    }
    ~ScriptedLink() override { link->Close(); }

    // The four link threads sit in waits only the test can end.
    void settle() { ASSERT_TRUE(clock.settle(4)); }
    void step(std::chrono::milliseconds d) {
        clock.advance(d);
        settle();
    }
    std::vector<int> writtenCodes() const {
        std::vector<int> out;
        for (const auto& w : port->written())
            out.push_back(w.bytes.size() > 5 ? w.bytes[5] : -1);
        return out;
    }
    std::vector<long> writtenAtMs() const {
        std::vector<long> out;
        const auto t0 = port->written().front().at;
        for (const auto& w : port->written())
            out.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(w.at - t0).count());
        return out;
    }
    std::vector<int> frames() {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    std::vector<int> givenUp() {
        std::lock_guard lock(m_mutex);
        return m_givenUp;
    }
    std::vector<int> unanswered() {
        std::lock_guard lock(m_mutex);
        return m_unanswered;
    }
    void silence(uint8_t code) {
        std::lock_guard lock(m_nodeMutex);
        delays[code] = 1h;
    }

    test::ManualClock clock;
    SysSettings settings;
    PointTable points;
    test::RecordingNotifier notifier;
    FakeSerialPort* port = nullptr;
    std::unique_ptr<CComm485> link;
    NodeSim node{7};
    std::map<uint8_t, std::chrono::milliseconds> delays;

    std::mutex m_nodeMutex;  // the writer thread runs the node

private:
    std::mutex m_mutex;
    std::vector<int> m_frames, m_givenUp, m_unanswered;
};

}  // namespace

TEST_F(ScriptedLink, AnEchoingAdapterDoesNotEndTheWait) {
    // The adapter hands our own request back before the node answers 5 ms later; the
    // next request must wait for that answer, not go out on top of it.
    port->setEcho(true);
    delays[0x12] = 5ms;
    link->Open("/dev/ttyUSB0");
    link->ReadTempLimits(7);
    link->ReadRHLimits(7);
    settle();
    EXPECT_EQ(writtenCodes(), (std::vector<int>{0x12}));
    step(5ms);
    EXPECT_EQ(writtenCodes(), (std::vector<int>{0x12, 0x13}));
    EXPECT_EQ(writtenAtMs(), (std::vector<long>{0, 5}));
    step(2ms);
    EXPECT_EQ(frames(), (std::vector<int>{0x92, 0x93})) << "the echoes are never dispatched";
}

TEST_F(ScriptedLink, AReplyFromAnotherNodeOrForAnotherCommandDoesNotEndTheWait) {
    settings.SendRetryLimit = 0;
    const Instruct own = buildRequest(0x12, 7, 1);
    const std::vector<std::vector<uint8_t>> strays = {
        replyFrame(0x12, 9, {1, 44, 0, 100}),  // right code, another node
        replyFrame(0x10, 7, {0, 250, 2, 58}),  // right node, another command
        {own.frame.begin(), own.frame.begin() + own.len},  // a request, not a reply
    };
    silence(0x12);
    link->Open("/dev/ttyUSB0");
    for (std::size_t i = 0; i < strays.size(); ++i) {
        SCOPED_TRACE(i);
        link->ReadTempLimits(7);
        settle();
        const auto writes = port->writeCount();
        port->inject(strays[i]);
        step(399ms);
        EXPECT_EQ(givenUp().size(), i) << "still waiting for the node's own answer";
        step(1ms);
        EXPECT_EQ(givenUp().size(), i + 1);
        EXPECT_EQ(port->writeCount(), writes);
    }
    // The strays that were replies were still handed to their handlers.
    EXPECT_EQ(frames(), (std::vector<int>{0x92, 0x90}));
}

TEST_F(ScriptedLink, IdentificationIsAnsweredByWhicheverNodeIsThere) {
    link->Open("/dev/ttyUSB0");
    link->RequestNodeId();
    link->ReadTempLimits(7);
    settle();
    step(2ms);
    EXPECT_EQ(writtenCodes(), (std::vector<int>{0x01, 0x12}));
    EXPECT_EQ(writtenAtMs(), (std::vector<long>{0, 2}));
}

TEST_F(ScriptedLink, ALateReplyIsHandledButEndsNoOtherRequestsWait) {
    // 0x10 is answered 450 ms late; 0x53 is never answered. Measured before: the late
    // 0x90 ended the 0x53 wait, which then counted as answered - no re-send, no give-up.
    settings.SendRetryLimit = 1;
    delays[0x10] = 450ms;
    silence(0x53);
    link->Open("/dev/ttyUSB0");
    link->ReadRealtime(7);
    settle();
    link->SetRHLimits(7, 80.0f, 20.0f);
    settle();
    step(400ms);  // 0x10 timed out: re-queued behind; 0x53 goes out
    step(50ms);   // the late 0x90 arrives while 0x53 waits
    EXPECT_EQ(frames(), (std::vector<int>{0x90}));
    EXPECT_EQ(writtenCodes(), (std::vector<int>{0x10, 0x53}));
    step(350ms);  // 0x53's own 400 ms are over: re-sent
    step(400ms);  // and given up
    EXPECT_EQ(writtenCodes(), (std::vector<int>{0x10, 0x53, 0x53, 0x10}));
    EXPECT_EQ(writtenAtMs(), (std::vector<long>{0, 400, 800, 1200}));
    EXPECT_EQ(unanswered(), (std::vector<int>{0x10, 0x53}));
    EXPECT_EQ(givenUp(), (std::vector<int>{0x53}));
}

TEST_F(ScriptedLink, AnUnansweredRequestIsWrittenOncePlusItsResends) {
    for (const int limit : {0, 1, 3}) {
        SCOPED_TRACE(limit);
        settings.SendRetryLimit = limit;
        silence(0x14);
        link->Open("/dev/ttyUSB0");
        const auto before = port->writeCount();
        link->ReadDValues(7);
        settle();
        for (int i = 0; i < 6; ++i)
            step(400ms);
        EXPECT_EQ(port->writeCount() - before, static_cast<std::size_t>(limit + 1));
        link->Close();
    }
    EXPECT_EQ(givenUp(), (std::vector<int>{0x14, 0x14, 0x14}));
}

TEST_F(ScriptedLink, ACutRequestGoesUnansweredAndIsSentAgain) {
    port->setShortWrites(5);
    link->Open("/dev/ttyUSB0");
    link->ReadTempLimits(7);
    settle();
    step(400ms);  // unanswered, and the re-send is cut as well
    EXPECT_EQ(unanswered(), (std::vector<int>{0x12}));
    port->setShortWrites(0);
    step(400ms);  // the next re-send goes out whole and is answered
    step(2ms);
    EXPECT_EQ(frames(), (std::vector<int>{0x92}));
    const auto w = port->written();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].bytes.size(), 5u);
    EXPECT_EQ(w[2].bytes.size(), 8u);
    EXPECT_TRUE(givenUp().empty());
}

TEST_F(ScriptedLink, APortMissingAtStartIsReportedOnceAndOpenedWhenItAppears) {
    // Before: no thread started, and the tile said "no device" until someone restarted.
    port->setPresent(false);
    link->ReadTempLimits(7);
    link->Open("/dev/ttyUSB0");
    EXPECT_TRUE(link->isRunning());
    settle();
    for (int i = 0; i < 5; ++i)
        step(1s);
    ASSERT_EQ(notifier.messages().size(), 1u);
    EXPECT_EQ(notifier.messages()[0].text, "打开通信COM失败!\n/dev/ttyUSB0");
    EXPECT_EQ(port->writeCount(), 0u) << "requests wait for the port";
    EXPECT_EQ(link->queuedCount(), 1u);
    port->setPresent(true);
    step(1s);
    step(2ms);
    step(2ms);
    EXPECT_EQ(port->openedName(), "/dev/ttyUSB0");
    // The node is identified first, then what was waiting goes out.
    EXPECT_EQ(writtenCodes(), (std::vector<int>{0x01, 0x12}));
    EXPECT_EQ(notifier.messages().size(), 1u);
}

TEST_F(ScriptedLink, CloseEndsEveryThreadWhileARequestWaits) {
    silence(0x12);
    link->Open("/dev/ttyUSB0");
    link->ReadTempLimits(7);
    settle();
    link->Close();
    EXPECT_FALSE(link->isRunning());
    EXPECT_EQ(clock.waiting(), 0u);
}

namespace {

// The link with its reply side: live values, port loss and identification.
class ScriptedStation : public ScriptedLink {
protected:
    ScriptedStation() { replies.attach(); }
    ~ScriptedStation() override { link->Close(); }
    // Four link threads and the storage worker.
    void settle() { ASSERT_TRUE(clock.settle(5)); }
    void step(std::chrono::milliseconds d) {
        clock.advance(d);
        settle();
    }
    void identify() {
        link->Open("/dev/ttyUSB0");
        link->RequestNodeId();
        settle();  // every thread started: the poller's period counts from now
        for (int i = 0; i < 40; ++i)
            step(2ms);
        ASSERT_EQ(points[6].LinkState, kOnline);
    }
    NodeReplies replies{*link, points, settings, notifier, clock};
};

}  // namespace

TEST_F(ScriptedStation, ALostPortShowsTheFaultAtOnceAndIsReportedOnceUntilItIsBack) {
    for (const bool unplug : {true, false}) {
        SCOPED_TRACE(unplug ? "unplugged" : "failed after a few bytes");
        identify();
        if (unplug) {
            port->unplug();
        } else {
            port->failAfterBytes(3);
            step(500ms);  // the next poll breaks the device
        }
        settle();
        // Before any poll could time out the point no longer shows the last reading.
        EXPECT_EQ(points[6].LinkState, kCommFault);
        EXPECT_EQ(points[6].Temp, kNoValue);
        for (int i = 0; i < 5; ++i)
            step(1s);
        EXPECT_EQ(points[6].LinkState, kCommFault) << "unanswered polls do not bring it back";
        EXPECT_TRUE(notifier.conditionActive(Condition::PortLost));
        port->replug();
        step(1s);
        for (int i = 0; i < 40; ++i)
            step(2ms);
        EXPECT_FALSE(notifier.conditionActive(Condition::PortLost));
        EXPECT_EQ(points[6].LinkState, kOnline);
        link->Close();
    }
    EXPECT_EQ(notifier.conditionEvents(Condition::PortLost),
              (std::vector<std::string>{"raise: 通信端口连接中断，正在等待重新连接！",
                                        "clear: 通信端口已恢复连接",
                                        "raise: 通信端口连接中断，正在等待重新连接！",
                                        "clear: 通信端口已恢复连接"}));
}

TEST_F(ScriptedStation, ARefusedCmd51StopsAfterTheResendLimitAndStartsOverOnIdentification) {
    settings.SendRetryLimit = 2;
    node.setRefuseWrites(true);
    identify();
    for (int i = 0; i < 20; ++i)
        step(50ms);
    const auto count51 = [&] {
        int n = 0;
        for (int c : writtenCodes())
            n += c == 0x51;
        return n;
    };
    EXPECT_EQ(count51(), 3);
    link->RequestNodeId();
    for (int i = 0; i < 40; ++i)
        step(5ms);
    EXPECT_EQ(count51(), 6);
}

TEST_F(ScriptedStation, LiveValuesFlowWhileTheStorageWorkerIsStuck) {
    // A database held by another program holds up only the storage worker: the
    // dispatcher goes on with live values (before: a 12 s lock froze them for 9 s).
    identify();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> busy{false};
    replies.storage().post([&] {
        busy = true;
        released.wait();
    });
    ASSERT_TRUE(test::waitUntil([&] { return busy.load(); }));
    const auto linkSettled = [&] { ASSERT_TRUE(clock.settle(4)); };
    const int before = notifier.changes(6);
    {
        std::lock_guard lock(m_nodeMutex);
        NodeSettings s = node.settings();
        s.tempUp = 333;
        node.setSettings(s);
    }
    link->ReadTempLimits(7);
    for (int poll = 0; poll < 3; ++poll) {
        clock.advance(500ms);
        linkSettled();
        clock.advance(2ms);
        linkSettled();
    }
    EXPECT_GE(notifier.changes(6), before + 3);
    EXPECT_EQ(points[6].LinkState, kOnline);
    EXPECT_FLOAT_EQ(points[6].TempWarnUp, 33.3f) << "the record follows the node at once";
    release.set_value();
    replies.flushStorage();
}

TEST_F(ScriptedStation, ASilentNodeKeepsItsLastReadingUpToTheFaultLimit) {
    settings.CommFailLimit = 3;
    settings.SendRetryLimit = 0;
    identify();
    const float last = points[6].Temp;
    silence(0x10);
    // Polls go out at 500, 1000, ... ms; each is given up 400 ms after it was written.
    step(500ms - 2ms * 40);
    for (uint32_t fails = 1; fails <= 5; ++fails) {
        step(400ms);
        SCOPED_TRACE(fails);
        ASSERT_EQ(points[6].FailCount, fails);
        if (fails <= 3) {
            EXPECT_EQ(points[6].LinkState, kOnline);
            EXPECT_FLOAT_EQ(points[6].Temp, last);
        } else {
            EXPECT_EQ(points[6].LinkState, kCommFault);
            EXPECT_EQ(points[6].Temp, kNoValue);
        }
        step(100ms);
    }
    EXPECT_LE(link->queuedCount(), 1u) << "a silent node does not grow the queue";
}

TEST_F(ScriptedLink, LimitsTheFrameCannotCarryAreNeverQueued) {
    // 9999 went out as tenths wrapped to 16 bits and came back as -3108.2.
    EXPECT_FALSE(link->SetTempLimits(7, 9999.0f, 0.0f));
    EXPECT_FALSE(link->SetRHLimits(7, 80.0f, -5000.0f));
    EXPECT_FALSE(link->SetDValues(7, std::nanf(""), 0.0f));
    EXPECT_EQ(link->queuedCount(), 0u);
    EXPECT_TRUE(link->SetTempLimits(7, 3276.7f, -3276.8f));
    EXPECT_EQ(link->queuedCount(), 1u);
}
