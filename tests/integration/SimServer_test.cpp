#include "SimServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "LineTime.h"
#include "link/FrameAssembler.h"
#include "link/NodeFrame.h"
#include "link/PosixSerialPort.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

using namespace vth;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes request(uint8_t code, uint8_t node, Bytes data = {}) {
    const Instruct i = buildRequest(code, node, 1, data);
    return {i.frame.begin(), i.frame.begin() + i.len};
}

long msSince(Clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Reads until `want` bytes came or timeoutMs passed; the raw bytes, frames or not.
Bytes readBytes(SerialPort& port, std::size_t want, int timeoutMs) {
    Bytes got;
    const auto start = Clock::now();
    while (got.size() < want) {
        const int left = timeoutMs - static_cast<int>(msSince(start));
        if (left <= 0)
            break;
        if (port.waitReadable(left) != SerialPort::Wait::Readable)
            break;
        uint8_t buf[256];
        const long n = port.read(buf, sizeof buf);
        if (n < 0)
            break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

std::optional<Bytes> transact(SerialPort& port, const Bytes& req, int timeoutMs = 1000) {
    if (!port.write(req.data(), req.size()))
        return std::nullopt;
    FrameAssembler assembler;
    const auto start = Clock::now();
    while (msSince(start) < timeoutMs) {
        const Bytes chunk = readBytes(port, 1, timeoutMs - static_cast<int>(msSince(start)));
        for (const auto& rx : assembler.feed(chunk))
            return Bytes(rx.frame.begin(), rx.frame.begin() + rx.len);
    }
    return std::nullopt;
}

// The server counts a byte just after it went out, so the client may see it first.
bool countersReach(const SimServer& server, const LineCounters& want, int timeoutMs = 1000) {
    const auto start = Clock::now();
    for (;;) {
        const LineCounters c = server.lineCounters();
        if (c.bytesIn >= want.bytesIn && c.bytesOut >= want.bytesOut && c.replies >= want.replies)
            return true;
        if (msSince(start) > timeoutMs)
            return false;
        usleep(1000);
    }
}

class SimServerTest : public ::testing::Test {
protected:
    void startWith(uint8_t id, SimServerOptions options = {}) {
        NodeSim node(id);
        LiveModel flat;
        flat.baseTemp = 25.0;
        flat.baseRh = 57.0;
        flat.tempSwing = flat.rhSwing = flat.noise = 0.0;
        node.setLiveModel(flat);
        node.generateLog(5);
        server = std::make_unique<SimServer>(std::move(node), options);
        ASSERT_TRUE(server->start()) << server->lastError();
        const std::string path = options.linkPath.empty() ? server->slavePath() : options.linkPath;
        ASSERT_TRUE(port.open(path)) << port.lastError();
    }

    PosixSerialPort port;
    std::unique_ptr<SimServer> server;
};

}  // namespace

TEST_F(SimServerTest, AnswersRequestsOnTheSlave) {
    startWith(3);
    EXPECT_EQ(server->slavePath().rfind("/dev/pts/", 0), 0u) << server->slavePath();

    const auto ident = transact(port, request(cmd::kIdentify, 0));
    ASSERT_TRUE(ident.has_value());
    EXPECT_EQ((*ident)[3], 3);
    EXPECT_EQ((*ident)[5], 0x81);

    const auto live = transact(port, request(cmd::kReadRealtime, 3));
    ASSERT_TRUE(live.has_value());
    EXPECT_EQ(*live, NodeSim::makeReply(cmd::kReadRealtime, 3, 1, Bytes{0x00, 0xFA, 0x02, 0x3A}));

    const auto count = transact(port, request(cmd::kReadRecordCount, 3));
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(be32(*count, 6), 5u);

    // A write lands in the node the server holds.
    Bytes limits(4);
    putBe16(&limits[0], static_cast<uint16_t>(toTenths(25.3f)));
    putBe16(&limits[2], static_cast<uint16_t>(toTenths(-5.0f)));
    const auto set = transact(port, request(cmd::kSetTempLimits, 3, limits));
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ((*set)[6], 1);
    server->withNode([](NodeSim& n) {
        EXPECT_EQ(n.settings().tempUp, 252);
        EXPECT_EQ(n.settings().tempLow, -50);
    });

    // Another node's request gets no answer on the shared line.
    EXPECT_FALSE(transact(port, request(cmd::kReadRealtime, 4), 300).has_value());
    EXPECT_TRUE(server->waitFor([](const NodeSim& n) { return n.totalRequests() == 5; }, 1000));
    EXPECT_EQ(server->repliesWritten(), 4u);
}

TEST_F(SimServerTest, AssemblesRequestsThatArriveInPiecesAfterNoise) {
    startWith(1);
    const Bytes noise = {0x00, 0x01, 0x00, 0x01, 0xF0, 0x13, 0x37};
    ASSERT_TRUE(port.write(noise.data(), noise.size()));
    const Bytes req = request(cmd::kReadRealtime, 1);
    for (uint8_t b : req) {
        ASSERT_TRUE(port.write(&b, 1));
        usleep(5000);
    }
    const Bytes got = readBytes(port, 12, 1000);
    ASSERT_EQ(got.size(), 12u);
    EXPECT_TRUE(isValidFrame(got));
    EXPECT_EQ(got[5], 0x90);
}

TEST_F(SimServerTest, ReplyDelayHoldsTheAnswerBack) {
    startWith(1);
    server->setReplyDelayMs(300);
    auto t0 = Clock::now();
    ASSERT_TRUE(transact(port, request(cmd::kReadRealtime, 1)).has_value());
    EXPECT_GE(msSince(t0), 290);

    // Past the host's 400 ms wait, as for a node that answers too late.
    server->setReplyDelayMs(600);
    t0 = Clock::now();
    ASSERT_TRUE(port.write(request(cmd::kReadRealtime, 1).data(), 8));
    EXPECT_TRUE(readBytes(port, 12, 400).empty());
    EXPECT_EQ(readBytes(port, 12, 1000).size(), 12u);
    EXPECT_GE(msSince(t0), 590);

    server->setReplyDelayMs(0);
    t0 = Clock::now();
    ASSERT_TRUE(transact(port, request(cmd::kReadRealtime, 1)).has_value());
    EXPECT_LT(msSince(t0), 250);
}

TEST_F(SimServerTest, PacedLineTakesAtLeastTheLineTimeOfBothFrames) {
    // A record request (12 bytes) and its reply (20 bytes): the request counts as arrived
    // only its line time after its first byte, then the turnaround, then the reply's own
    // line time. Lower bounds only: a loaded machine may always be slower.
    const struct {
        uint32_t baud;
        std::chrono::microseconds turnaround;
    } cases[] = {{9600, 0us}, {9600, 5ms}, {19200, 1500us}, {2400, 0us}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud, turnaround " +
                     std::to_string(c.turnaround.count()) + " us");
        port.close();
        SimServerOptions options;
        options.baud = c.baud;
        options.turnaround = c.turnaround;
        ASSERT_NO_FATAL_FAILURE(startWith(1, options));
        const auto t0 = Clock::now();
        const auto reply = transact(port, request(cmd::kReadRecord, 1, {0, 0, 0, 1}), 2000);
        const auto took = Clock::now() - t0;
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->size(), 20u);
        EXPECT_EQ((*reply)[5], 0x99);
        EXPECT_GE(took, lineTime(12, c.baud) + c.turnaround + lineTime(20, c.baud));
    }
}

TEST_F(SimServerTest, TurnaroundAndBaudCanChangeWhileRunning) {
    startWith(1);
    server->setBaud(4800);
    server->setTurnaround(2500us);
    EXPECT_EQ(server->baud(), 4800u);
    EXPECT_EQ(server->replyDelayMs(), 2);  // the whole milliseconds of it
    const auto t0 = Clock::now();
    ASSERT_TRUE(transact(port, request(cmd::kReadRealtime, 1)).has_value());
    EXPECT_GE(Clock::now() - t0, lineTime(8, 4800) + 2500us + lineTime(12, 4800));
}

TEST_F(SimServerTest, LineCountersCountEveryByteBothWays) {
    for (const uint32_t baud : {0u, 57600u}) {
        SCOPED_TRACE(baud);
        port.close();
        SimServerOptions options;
        options.baud = baud;
        ASSERT_NO_FATAL_FAILURE(startWith(1, options));
        // Noise the node cannot use still crossed the line.
        const Bytes noise = {0xFF, 0xFE, 0xFD};
        ASSERT_TRUE(port.write(noise.data(), noise.size()));
        ASSERT_TRUE(transact(port, request(cmd::kReadRecord, 1, {0, 0, 0, 2})).has_value());
        ASSERT_TRUE(countersReach(*server, {15, 20, 1}));
        const LineCounters afterOne = server->lineCounters();
        EXPECT_EQ(afterOne.bytesIn, 15u);
        EXPECT_EQ(afterOne.bytesOut, 20u);
        EXPECT_EQ(afterOne.replies, 1u);

        // A silent node hears and so counts the request, but nothing goes out.
        server->setSilent(true);
        EXPECT_FALSE(transact(port, request(cmd::kReadRealtime, 1), 200).has_value());
        EXPECT_TRUE(server->waitFor([](const NodeSim& n) { return n.totalRequests() == 2; }, 1000));
        const LineCounters crossed = server->lineCounters() - afterOne;
        EXPECT_EQ(crossed.bytesIn, 8u);
        EXPECT_EQ(crossed.bytesOut, 0u);
        EXPECT_EQ(crossed.replies, 0u);
    }
}

TEST_F(SimServerTest, SilentNodeHearsButNeverAnswers) {
    SimServerOptions options;
    options.silent = true;
    startWith(1, options);
    EXPECT_FALSE(transact(port, request(cmd::kReadRealtime, 1), 300).has_value());
    EXPECT_TRUE(server->waitFor(
        [](const NodeSim& n) { return n.requestCount(cmd::kReadRealtime) == 1; }, 1000));
    EXPECT_EQ(server->repliesWritten(), 0u);

    server->setSilent(false);
    EXPECT_TRUE(transact(port, request(cmd::kReadRealtime, 1)).has_value());
}

TEST_F(SimServerTest, CorruptRepliesFailTheirCheckValueOnly) {
    startWith(1);
    server->setCorrupt(true);
    ASSERT_TRUE(port.write(request(cmd::kReadRealtime, 1).data(), 8));
    Bytes got = readBytes(port, 12, 1000);
    ASSERT_EQ(got.size(), 12u);
    EXPECT_FALSE(isValidFrame(got));
    got.back() ^= 0x01;
    EXPECT_TRUE(isValidFrame(got));

    server->setCorrupt(false);
    EXPECT_TRUE(transact(port, request(cmd::kReadRealtime, 1)).has_value());
}

TEST_F(SimServerTest, RefusedWritesAnswerZero) {
    startWith(1);
    server->setRefuseWrites(true);
    const auto r = transact(port, request(cmd::kSetAlarmInterval, 1, {0, 0, 0, 30}));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)[6], 0);
    server->withNode([](NodeSim& n) { EXPECT_EQ(n.settings().alarmInterval, 60u); });
}

TEST_F(SimServerTest, CoalescedRepliesArriveInOneRead) {
    startWith(1);
    server->coalesceNextReplies();
    ASSERT_TRUE(port.write(request(cmd::kReadRealtime, 1).data(), 8));
    EXPECT_TRUE(readBytes(port, 1, 300).empty());  // held back for its partner
    ASSERT_TRUE(port.write(request(cmd::kReadRecordCount, 1).data(), 8));
    ASSERT_EQ(port.waitReadable(1000), SerialPort::Wait::Readable);
    usleep(50000);
    uint8_t buf[256];
    const long n = port.read(buf, sizeof buf);
    ASSERT_EQ(n, 24);
    FrameAssembler assembler;
    const auto frames = assembler.feed({buf, static_cast<std::size_t>(n)});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].frame[5], 0x90);
    EXPECT_EQ(frames[1].frame[5], 0x98);

    // Only the one pair: the next reply comes on its own.
    EXPECT_TRUE(transact(port, request(cmd::kReadRealtime, 1)).has_value());
}

TEST_F(SimServerTest, RawBytesReachTheClient) {
    startWith(1);
    const Bytes raw = {0xDE, 0xAD, 0xBE, 0xEF};
    ASSERT_TRUE(server->sendRaw(raw));
    EXPECT_EQ(readBytes(port, 4, 1000), raw);
}

TEST_F(SimServerTest, ClientMayCloseAndReopenTheSlave) {
    startWith(1);
    ASSERT_TRUE(transact(port, request(cmd::kReadRealtime, 1)).has_value());
    port.close();
    usleep(50000);
    ASSERT_TRUE(port.open(server->slavePath())) << port.lastError();
    EXPECT_TRUE(transact(port, request(cmd::kReadRealtime, 1)).has_value());
}

TEST_F(SimServerTest, UnplugHangsUpTheClientAndReplugComesBackUnderTheLink) {
    test::TempDir dir;
    const std::string link = (dir / "ttyVORN0").string();
    SimServerOptions options;
    options.linkPath = link;
    NodeSim node(1);
    server = std::make_unique<SimServer>(std::move(node), options);
    ASSERT_TRUE(server->start()) << server->lastError();
    ASSERT_EQ(std::filesystem::read_symlink(link).string(), server->slavePath());
    // A second descriptor on the slave, opened before the port takes it exclusively, to
    // watch for the hang-up.
    const int watch = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_TRUE(port.open(link)) << port.lastError();
    ASSERT_TRUE(transact(port, request(cmd::kSetNodeId, 1, {0x00, 9})).has_value());

    ASSERT_TRUE(server->unplug());
    EXPECT_FALSE(server->isPlugged());
    // The client's line fails as with a pulled adapter, and the name is gone.
    pollfd p{watch, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_TRUE(p.revents & POLLHUP);
    EXPECT_FALSE(port.write(request(cmd::kReadRealtime, 9).data(), 8));
    ::close(watch);
    struct stat st;
    EXPECT_NE(::lstat(link.c_str(), &st), 0);
    EXPECT_FALSE(server->sendRaw(Bytes{0x00}));
    EXPECT_FALSE(server->unplug());

    ASSERT_TRUE(server->replug()) << server->lastError();
    EXPECT_TRUE(server->isPlugged());
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), server->slavePath());
    port.close();
    ASSERT_TRUE(port.open(link)) << port.lastError();
    // Same node behind the new line: it kept the ID it was given before.
    const auto r = transact(port, request(cmd::kReadRealtime, 9));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)[3], 9);

    server->stop();
    EXPECT_NE(::lstat(link.c_str(), &st), 0);
}

TEST_F(SimServerTest, StopCutsAPendingReplyShort) {
    startWith(1);
    server->setReplyDelayMs(10000);
    ASSERT_TRUE(port.write(request(cmd::kReadRealtime, 1).data(), 8));
    ASSERT_TRUE(server->waitFor([](const NodeSim& n) { return n.totalRequests() == 1; }, 1000));
    const auto t0 = Clock::now();
    server->stop();
    EXPECT_LT(msSince(t0), 1000);
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(server->repliesWritten(), 0u);
    server->stop();  // twice is harmless
}

TEST_F(SimServerTest, StopCutsAPacedReplyShort) {
    // At 50 baud the 12-byte reply takes 2.4 s; stop must not wait for the rest of it.
    SimServerOptions options;
    options.baud = 50;
    startWith(1, options);
    ASSERT_TRUE(port.write(request(cmd::kReadRealtime, 1).data(), 8));
    ASSERT_TRUE(countersReach(*server, {8, 1, 0}, 5000));
    const auto t0 = Clock::now();
    server->stop();
    EXPECT_LT(msSince(t0), 1000);
    EXPECT_LT(server->lineCounters().bytesOut, 12u);
    EXPECT_EQ(server->repliesWritten(), 0u);
}

TEST(SimServer, DevicePathThatCannotOpenIsReported) {
    SimServerOptions options;
    options.devicePath = "/nonexistent/ttyX";
    SimServer server(NodeSim(1), options);
    EXPECT_FALSE(server.start());
    EXPECT_NE(server.lastError().find("/nonexistent/ttyX"), std::string::npos);
    EXPECT_FALSE(server.isRunning());
}

TEST(SimServer, AnswersOnAGivenDevice) {
    // A pty slave stands in for /dev/ttyUSB0; the test is the host on the master side.
    test::PtyPair line;
    SimServerOptions options;
    options.devicePath = line.slavePath();
    SimServer server(NodeSim(6), options);
    ASSERT_TRUE(server.start()) << server.lastError();
    EXPECT_EQ(server.slavePath(), line.slavePath());

    const Bytes req = request(cmd::kIdentify, 0);
    ASSERT_EQ(::write(line.masterFd(), req.data(), req.size()), 8);
    Bytes got;
    while (got.size() < 8) {
        pollfd p{line.masterFd(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 1000), 1);
        uint8_t buf[64];
        const ssize_t n = ::read(line.masterFd(), buf, sizeof buf);
        ASSERT_GT(n, 0);
        got.insert(got.end(), buf, buf + n);
    }
    EXPECT_EQ(got, NodeSim::makeReply(cmd::kIdentify, 6, 1));

    // The host side going away must not leave the worker spinning or stuck.
    line.closeMaster();
    usleep(150000);
    const auto t0 = Clock::now();
    server.stop();
    EXPECT_LT(msSince(t0), 1000);
}
