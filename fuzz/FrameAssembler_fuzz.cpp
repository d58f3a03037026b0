// The frame assembler against streams of valid frames and noise, fed whole, in pieces and
// byte by byte.
//
// Input: one byte that picks the piece sizes, then records [kind][n][n bytes]. An odd
// kind makes a valid frame of the bytes (bytes 0-3 and 5 from the first five, the rest
// as data, byte 4 and the check value made right); an even kind puts the bytes on the
// line as they are.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "link/Crc16.h"
#include "link/FrameAssembler.h"

using vth::FrameAssembler;
using vth::RxInstruct;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t kMaxStream = 4096;
constexpr std::size_t kMaxFrame = 256;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

Bytes bytesOf(const RxInstruct& rx) {
    return Bytes(rx.frame.begin(), rx.frame.begin() + static_cast<std::ptrdiff_t>(rx.len));
}

Bytes makeFrame(std::span<const uint8_t> body) {
    Bytes f(6, 0);
    for (std::size_t i = 0; i < 5 && i < body.size(); ++i)
        f[i < 4 ? i : 5] = body[i];
    if (body.size() > 5)
        f.insert(f.end(), body.begin() + 5, body.end());
    f.resize(std::min(f.size(), kMaxFrame - 2));
    f[4] = static_cast<uint8_t>(f.size() + 2 - 7);
    const uint16_t crc = vth::Crc16(f);
    f.push_back(static_cast<uint8_t>(crc >> 8));
    f.push_back(static_cast<uint8_t>(crc));
    return f;
}

struct Run {
    std::vector<Bytes> frames;  // from feed()
    std::vector<Bytes> flushed;  // from flushStale() at the end
};

// Feeds the stream in pieces of 1..maxPiece bytes drawn from `seed`; maxPiece 0 feeds
// it all at once.
Run assemble(const Bytes& stream, std::size_t maxPiece, uint32_t seed = 0) {
    FrameAssembler a;
    Run run;
    std::size_t pos = 0;
    while (pos < stream.size()) {
        std::size_t n = stream.size() - pos;
        if (maxPiece != 0) {
            seed = seed * 1103515245u + 12345u;
            n = std::min<std::size_t>(n, 1 + (seed >> 16) % maxPiece);
        }
        for (const RxInstruct& rx : a.feed(std::span(stream).subspan(pos, n)))
            run.frames.push_back(bytesOf(rx));
        pos += n;
    }
    for (const RxInstruct& rx : a.flushStale())
        run.flushed.push_back(bytesOf(rx));
    require(!a.hasPartial(), "nothing is left after flushStale");
    return run;
}

void checkFrame(const Bytes& f) {
    require(f.size() >= 8 && f.size() <= kMaxFrame, "frame length within 8..256");
    require(f.size() == static_cast<std::size_t>(f[4]) + 7, "frame length is byte 4 + 7");
    const uint16_t crc = vth::Crc16(std::span(f).first(f.size() - 2));
    require(crc == ((f[f.size() - 2] << 8) | f[f.size() - 1]), "check value matches");
}

// Every frame is a run of stream bytes, each after the one before without overlap.
void checkInStreamOrder(const Bytes& stream, const std::vector<Bytes>& frames) {
    auto from = stream.begin();
    for (const Bytes& f : frames) {
        const auto at = std::search(from, stream.end(), f.begin(), f.end());
        require(at != stream.end(), "frames come from the stream, in order, not overlapping");
        from = at + static_cast<std::ptrdiff_t>(f.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const uint8_t pieceSeed = data[0];
    Bytes stream;
    std::vector<Bytes> built;
    bool onlyFrames = true;
    for (std::size_t i = 1; i + 2 <= size && stream.size() < kMaxStream;) {
        const uint8_t kind = data[i];
        const std::size_t n = std::min<std::size_t>(data[i + 1], size - i - 2);
        const std::span<const uint8_t> body(data + i + 2, n);
        i += 2 + n;
        if (kind & 1) {
            built.push_back(makeFrame(body));
            stream.insert(stream.end(), built.back().begin(), built.back().end());
        } else {
            onlyFrames = onlyFrames && body.empty();
            stream.insert(stream.end(), body.begin(), body.end());
        }
    }

    const Run whole = assemble(stream, 0);
    const Run pieces = assemble(stream, 1 + pieceSeed % 64, static_cast<uint32_t>(size));
    const Run single = assemble(stream, 1);

    for (const Run* r : {&whole, &pieces, &single}) {
        for (const Bytes& f : r->frames)
            checkFrame(f);
        for (const Bytes& f : r->flushed)
            checkFrame(f);
    }
    require(pieces.frames == whole.frames && single.frames == whole.frames,
            "any split of the stream gives the same frames");
    require(pieces.flushed == whole.flushed && single.flushed == whole.flushed,
            "any split leaves the same frames for flushStale");
    std::vector<Bytes> all = whole.frames;
    all.insert(all.end(), whole.flushed.begin(), whole.flushed.end());
    checkInStreamOrder(stream, all);
    if (onlyFrames) {
        require(whole.frames == built, "back-to-back valid frames come out exactly");
        require(whole.flushed.empty(), "back-to-back valid frames leave nothing behind");
    }
    return 0;
}
