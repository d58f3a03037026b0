#include "link/FrameAssembler.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/NodeFrame.h"

using namespace vth;

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kRealtimeReply = {0x00, 0x01, 0x00, 0x01, 0x05, 0x90,
                              0x00, 0xFA, 0x02, 0x3A, 0xE3, 0x21};

Bytes countReply(uint32_t n) {
    uint8_t d[4];
    putBe32(d, n);
    Instruct i = buildRequest(0x98, 1, 1, d);  // same layout rules as any frame
    return {i.frame.begin(), i.frame.begin() + i.len};
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<Bytes> frames(const std::vector<RxInstruct>& rx) {
    std::vector<Bytes> out;
    for (const auto& r : rx)
        out.emplace_back(r.frame.begin(), r.frame.begin() + r.len);
    return out;
}

}  // namespace

TEST(FrameAssembler, CutsFramesOutOfAnyChunking) {
    const Bytes two = cat({kRealtimeReply, countReply(7)});
    // Every split point of two frames sent back to back gives both, in order.
    for (std::size_t cut = 0; cut <= two.size(); ++cut) {
        FrameAssembler a;
        auto got = frames(a.feed({two.data(), cut}));
        auto more = frames(a.feed({two.data() + cut, two.size() - cut}));
        got.insert(got.end(), more.begin(), more.end());
        ASSERT_EQ(got.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(got[0], kRealtimeReply);
        EXPECT_EQ(got[1], countReply(7));
        EXPECT_FALSE(a.hasPartial());
    }
}

TEST(FrameAssembler, ResynchronisesAfterGarbageAndBadCheckValues) {
    Bytes corrupted = kRealtimeReply;
    corrupted[7] ^= 0x40;
    const struct {
        const char* what;
        Bytes input;
        std::size_t want;
    } cases[] = {
        {"garbage before", cat({{0xFF, 0x13, 0x00}, kRealtimeReply}), 1},
        {"corrupted then good", cat({corrupted, kRealtimeReply}), 1},
        {"good then trailing byte", cat({kRealtimeReply, {0x00}}), 1},
        {"only noise", Bytes(300, 0xAA), 0},
        {"length byte too large", cat({{0, 0, 0, 0, 0xFF, 0x90}, kRealtimeReply}), 1},
    };
    for (const auto& c : cases) {
        FrameAssembler a;
        auto got = frames(a.feed(c.input));
        auto rest = frames(a.flushStale());
        got.insert(got.end(), rest.begin(), rest.end());
        ASSERT_EQ(got.size(), c.want) << c.what;
        for (const auto& f : got)
            EXPECT_EQ(f, kRealtimeReply) << c.what;
        EXPECT_FALSE(a.hasPartial()) << c.what;
    }
}

TEST(FrameAssembler, PartialFrameWaitsThenIsDroppedWhenStale) {
    FrameAssembler a;
    EXPECT_TRUE(a.feed({kRealtimeReply.data(), 7}).empty());
    EXPECT_TRUE(a.hasPartial());
    EXPECT_TRUE(a.flushStale().empty());
    EXPECT_FALSE(a.hasPartial());
    // The next frame is not disturbed by the dropped half.
    EXPECT_EQ(frames(a.feed(kRealtimeReply)).size(), 1u);
}

TEST(FrameAssembler, StaleFlushSalvagesAFrameBehindAFalseStart) {
    // A false length byte claims a long frame; the real one sits inside the bytes it claims.
    FrameAssembler a;
    const Bytes input = cat({{0x00, 0x00, 0x00, 0x00, 0x40}, kRealtimeReply});
    EXPECT_TRUE(a.feed(input).empty());
    auto got = frames(a.flushStale());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], kRealtimeReply);
}

TEST(FrameAssembler, BufferStaysBoundedUnderEndlessNoise) {
    FrameAssembler a;
    Bytes noise(1000, 0x07);  // byte 4 = 7 → 14-byte candidates, all failing the check
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(a.feed(noise).empty());
    a.flushStale();
    EXPECT_FALSE(a.hasPartial());
}
