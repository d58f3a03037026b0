#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace vth {

// One entry of the node's log, in the units reply 0x99 carries.
struct NodeRecord {
    uint32_t stamp = 0;  // seconds since 2000-01-01 00:00:00 local time; 0xFFFFFFFF: no time
    int16_t temp = 0;    // tenths of °C
    int16_t rh = 0;      // tenths of %RH
    bool operator==(const NodeRecord&) const = default;
};

// What the node keeps, in the units it receives them: tenths and seconds.
struct NodeSettings {
    uint8_t id = 1;
    int16_t tempUp = 350;
    int16_t tempLow = 50;
    int16_t rhUp = 800;
    int16_t rhLow = 200;
    int16_t tempOffset = 0;
    int16_t rhOffset = 0;
    uint32_t normalInterval = 300;
    uint32_t alarmInterval = 60;
    uint8_t cmd51Value = 0;
    std::time_t clockOffset = 0;  // node clock minus host clock, seconds
    bool operator==(const NodeSettings&) const = default;
};

// Live readings before the offsets: base + swing·sin(2πt/period) ± noise, humidity in
// opposite phase. Zero swing and noise give constant readings for tests.
struct LiveModel {
    double baseTemp = 22.0;
    double baseRh = 55.0;
    double tempSwing = 1.5;
    double rhSwing = 5.0;
    double periodS = 600.0;
    double noise = 0.1;
};

struct LiveReading {
    int16_t temp = 0;  // tenths
    int16_t rh = 0;    // tenths
};

// One simulated bus node: answers request frames, no I/O and no threads. The clock is
// injected so stamps and the node clock are testable.
class NodeSim {
public:
    using Clock = std::function<std::time_t()>;
    static constexpr std::size_t kKeptRequests = 32;
    static constexpr std::array<uint8_t, 8> kCmd17Data = {'V',  'T',  'H',  'N',
                                                          0x00, 0x01, 0x00, 0x00};

    explicit NodeSim(uint8_t id = 1, Clock clock = {});

    // One complete request frame in, its reply frame out; nullopt when the node stays
    // silent (bad frame, unknown code, wrong length, other node, filtered host code).
    std::optional<std::vector<uint8_t>> handle(std::span<const uint8_t> request);

    // 00, host code (2 bytes, big-endian), node ID, length − 7, code | 0x80, data, check value.
    static std::vector<uint8_t> makeReply(uint8_t requestCode, uint8_t nodeId, uint16_t hostCode,
                                          std::span<const uint8_t> data = {});

    const NodeSettings& settings() const { return m_settings; }
    void setSettings(const NodeSettings& s) { m_settings = s; }
    uint8_t id() const { return m_settings.id; }
    void setId(uint8_t id) { m_settings.id = id; }
    // When set, requests carrying another host code are not answered.
    void setHostCodeFilter(std::optional<uint16_t> hostCode) { m_hostFilter = hostCode; }
    std::optional<uint16_t> hostCodeFilter() const { return m_hostFilter; }
    // Answers every write 0x50..0x57 with result 0 and stores nothing.
    void setRefuseWrites(bool refuse) { m_refuseWrites = refuse; }
    bool refuseWrites() const { return m_refuseWrites; }
    void setLiveModel(const LiveModel& m) { m_model = m; }
    const LiveModel& liveModel() const { return m_model; }
    void seedNoise(uint32_t seed) { m_rng.seed(seed); }
    void setClock(Clock clock);

    std::time_t hostNow() const { return m_clock(); }
    std::time_t nodeNow() const { return m_clock() + m_settings.clockOffset; }
    uint32_t nodeStamp() const { return stampOf(nodeNow()); }
    // Local time → seconds since local 2000-01-01 00:00:00, clamped to 0..0xFFFFFFFE.
    static uint32_t stampOf(std::time_t t);

    // The reading a 0x10 request gets now, offsets applied.
    LiveReading liveReading();

    // Replaces the log with `count` records at the normal interval, the last stamped now
    // by the node clock. With invalidEvery = K every K-th record is spoiled, in turn:
    // no time stamp, 125.1 °C, −0.1 %RH, 100.1 %RH.
    void generateLog(std::size_t count, std::size_t invalidEvery = 0);
    void appendRecord(const NodeRecord& r) { m_log.push_back(r); }
    void clearLog() { m_log.clear(); }
    // Record n is records()[n − 1].
    const std::vector<NodeRecord>& records() const { return m_log; }
    // The spoiled form of a record, kind taken modulo 4 in the order above.
    static NodeRecord spoiled(NodeRecord r, std::size_t kind);

    // Valid request frames seen on the bus, whoever they were addressed to.
    uint64_t requestCount(uint8_t code) const { return m_counts[code]; }
    uint64_t totalRequests() const { return m_total; }
    uint64_t badFrames() const { return m_badFrames; }
    uint64_t repliesMade() const { return m_replies; }
    // The last kKeptRequests valid request frames, oldest first.
    const std::deque<std::vector<uint8_t>>& lastRequests() const { return m_lastRequests; }
    void resetCounters();

private:
    std::optional<std::vector<uint8_t>> answerRead(uint8_t code, std::span<const uint8_t> req);
    uint8_t applyWrite(uint8_t code, std::span<const uint8_t> req);
    bool setClockFrom(std::span<const uint8_t> fields);
    LiveReading readingAt(std::time_t hostTime, bool withNoise);

    NodeSettings m_settings;
    LiveModel m_model;
    Clock m_clock;
    std::optional<uint16_t> m_hostFilter;
    bool m_refuseWrites = false;
    std::mt19937 m_rng{20000101u};
    std::vector<NodeRecord> m_log;

    std::array<uint64_t, 256> m_counts{};
    uint64_t m_total = 0;
    uint64_t m_badFrames = 0;
    uint64_t m_replies = 0;
    std::deque<std::vector<uint8_t>> m_lastRequests;
};

}  // namespace vth
