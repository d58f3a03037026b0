#include "NodeSim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "link/Crc16.h"
#include "link/NodeFrame.h"

namespace vth {

namespace {

int16_t clampTenths(long v, long lo, long hi) {
    return static_cast<int16_t>(std::clamp(v, lo, hi));
}

void putTenthsPair(std::vector<uint8_t>& out, int16_t a, int16_t b) {
    uint8_t d[4];
    putBe16(d, static_cast<uint16_t>(a));
    putBe16(d + 2, static_cast<uint16_t>(b));
    out.assign(d, d + 4);
}

std::vector<uint8_t> be32Bytes(uint32_t v) {
    std::vector<uint8_t> d(4);
    putBe32(d.data(), v);
    return d;
}

}  // namespace

NodeSim::NodeSim(uint8_t id, Clock clock) {
    m_settings.id = id;
    setClock(std::move(clock));
}

void NodeSim::setClock(Clock clock) {
    if (clock)
        m_clock = std::move(clock);
    else
        m_clock = [] { return std::time(nullptr); };
}

std::vector<uint8_t> NodeSim::makeReply(uint8_t requestCode, uint8_t nodeId, uint16_t hostCode,
                                        std::span<const uint8_t> data) {
    const std::size_t len = 8 + data.size();
    std::vector<uint8_t> f(len);
    // The host does not examine bytes 0–2; nodes in the field send 00, their ID and the
    // high byte of the host code there (00 01 00 01 … for node 1, host code 1).
    f[0] = 0x00;
    f[1] = nodeId;
    f[2] = static_cast<uint8_t>(hostCode >> 8);
    f[3] = nodeId;
    f[4] = static_cast<uint8_t>(len - 7);
    f[5] = cmd::reply(requestCode);
    std::copy(data.begin(), data.end(), f.begin() + 6);
    putBe16(&f[len - 2], Crc16(std::span<const uint8_t>(f.data(), len - 2)));
    return f;
}

std::optional<std::vector<uint8_t>> NodeSim::handle(std::span<const uint8_t> request) {
    if (!isValidFrame(request) || request[0] != 0x00) {
        ++m_badFrames;
        return std::nullopt;
    }
    const uint8_t code = request[5];
    ++m_counts[code];
    ++m_total;
    m_lastRequests.emplace_back(request.begin(), request.end());
    if (m_lastRequests.size() > kKeptRequests)
        m_lastRequests.pop_front();

    const uint16_t host = be16(request, 2);
    if (m_hostFilter && *m_hostFilter != host)
        return std::nullopt;
    // Every command has one fixed length; a node cannot guess at missing data bytes.
    const auto info = commandInfo(code);
    if (!info || request.size() != info->length)
        return std::nullopt;
    // Identification is the one broadcast: every node answers it whatever byte 1 holds.
    if (code != cmd::kIdentify && request[1] != m_settings.id)
        return std::nullopt;

    // The reply names the ID the request was addressed to, also when 0x50 changes it.
    const uint8_t ownId = m_settings.id;
    std::optional<std::vector<uint8_t>> reply;
    if (code >= cmd::kSetNodeId) {
        const uint8_t result = applyWrite(code, request);
        reply = makeReply(code, ownId, host, {&result, 1});
    } else {
        reply = answerRead(code, request);
    }
    if (reply)
        ++m_replies;
    return reply;
}

std::optional<std::vector<uint8_t>> NodeSim::answerRead(uint8_t code,
                                                        std::span<const uint8_t> req) {
    const uint16_t host = be16(req, 2);
    const NodeSettings& s = m_settings;
    std::vector<uint8_t> data;
    switch (code) {
        case cmd::kIdentify:
            break;
        case cmd::kReadRealtime: {
            const LiveReading r = liveReading();
            putTenthsPair(data, r.temp, r.rh);
            break;
        }
        case cmd::kReadTempLimits:
            putTenthsPair(data, s.tempUp, s.tempLow);
            break;
        case cmd::kReadRHLimits:
            putTenthsPair(data, s.rhUp, s.rhLow);
            break;
        case cmd::kReadDValues:
            putTenthsPair(data, s.tempOffset, s.rhOffset);
            break;
        case cmd::kReadNormalInterval:
            data = be32Bytes(s.normalInterval);
            break;
        case cmd::kReadAlarmInterval:
            data = be32Bytes(s.alarmInterval);
            break;
        case cmd::kReadCmd17:
            data.assign(kCmd17Data.begin(), kCmd17Data.end());
            break;
        case cmd::kReadRecordCount:
            data =
                be32Bytes(static_cast<uint32_t>(std::min<std::size_t>(m_log.size(), 0xFFFFFFFFu)));
            break;
        case cmd::kReadRecord: {
            const uint32_t n = be32(req, 6);
            // A number outside 1..count gets a record without a time stamp: the host
            // skips it and goes on instead of waiting out its re-sends.
            NodeRecord r{kNoTimeStamp, 0, 0};
            if (n >= 1 && n <= m_log.size())
                r = m_log[n - 1];
            data.resize(12);
            putBe32(&data[0], n);
            putBe32(&data[4], r.stamp);
            putBe16(&data[8], static_cast<uint16_t>(r.temp));
            putBe16(&data[10], static_cast<uint16_t>(r.rh));
            break;
        }
        default:
            return std::nullopt;
    }
    return makeReply(code, s.id, host, data);
}

uint8_t NodeSim::applyWrite(uint8_t code, std::span<const uint8_t> req) {
    if (code == cmd::kClearRecords) {
        m_log.clear();
        return 1;
    }
    if (m_refuseWrites)
        return 0;
    NodeSettings& s = m_settings;
    const auto tenths = [&](std::size_t at) { return static_cast<int16_t>(be16(req, at)); };
    switch (code) {
        case cmd::kSetNodeId:
            if (req[7] == 0)  // 0 is the identification broadcast, never a node
                return 0;
            s.id = req[7];
            return 1;
        case cmd::kWriteCmd51:
            s.cmd51Value = req[6];
            return 1;
        case cmd::kSetTempLimits:
            s.tempUp = tenths(6);
            s.tempLow = tenths(8);
            return 1;
        case cmd::kSetRHLimits:
            s.rhUp = tenths(6);
            s.rhLow = tenths(8);
            return 1;
        case cmd::kSetDValues:
            s.tempOffset = tenths(6);
            s.rhOffset = tenths(8);
            return 1;
        case cmd::kSetNormalInterval:
            s.normalInterval = be32(req, 6);
            return 1;
        case cmd::kSetAlarmInterval:
            s.alarmInterval = be32(req, 6);
            return 1;
        case cmd::kSetNodeTime:
            return setClockFrom(req.subspan(6, 8)) ? 1 : 0;
        default:
            return 0;
    }
}

bool NodeSim::setClockFrom(std::span<const uint8_t> f) {
    const int year = be16(f, 0);
    const int month = f[2], day = f[3], hour = f[4], minute = f[5], second = f[6];
    // Stamps count unsigned seconds from 2000, so the clock cannot go before it. The
    // weekday byte is not checked: the node works it out from the date.
    if (year < 2000 || year > 2135 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != day || tm.tm_mon != month - 1)
        return false;  // 31 February and the like
    m_settings.clockOffset = t - m_clock();
    return true;
}

uint32_t NodeSim::stampOf(std::time_t t) {
    const long long d = static_cast<long long>(t) - static_cast<long long>(nodeTimeToTimeT(0));
    return static_cast<uint32_t>(std::clamp<long long>(d, 0, kNoTimeStamp - 1LL));
}

LiveReading NodeSim::readingAt(std::time_t hostTime, bool withNoise) {
    double phase = 0.0;
    if (m_model.periodS > 0.0)
        phase = 2.0 * std::numbers::pi * std::fmod(static_cast<double>(hostTime), m_model.periodS) /
                m_model.periodS;
    const double wave = std::sin(phase);
    double t = m_model.baseTemp + m_model.tempSwing * wave;
    double h = m_model.baseRh - m_model.rhSwing * wave;
    if (withNoise && m_model.noise > 0.0) {
        std::uniform_real_distribution<double> noise(-m_model.noise, m_model.noise);
        t += noise(m_rng);
        h += noise(m_rng);
    }
    // The node corrects its own readings; the sensor cannot report outside its range.
    LiveReading r;
    r.temp = clampTenths(std::lround(t * 10.0) + m_settings.tempOffset, -400, 1250);
    r.rh = clampTenths(std::lround(h * 10.0) + m_settings.rhOffset, 0, 1000);
    return r;
}

LiveReading NodeSim::liveReading() {
    return readingAt(m_clock(), true);
}

NodeRecord NodeSim::spoiled(NodeRecord r, std::size_t kind) {
    switch (kind % 4) {
        case 0:
            r.stamp = kNoTimeStamp;
            break;
        case 1:
            r.temp = 1251;
            break;
        case 2:
            r.rh = -1;
            break;
        default:
            r.rh = 1001;
            break;
    }
    return r;
}

void NodeSim::generateLog(std::size_t count, std::size_t invalidEvery) {
    m_log.clear();
    m_log.reserve(count);
    const std::time_t hostNowT = m_clock();
    const uint32_t endStamp = stampOf(hostNowT + m_settings.clockOffset);
    const uint64_t interval = m_settings.normalInterval;
    for (std::size_t i = 1; i <= count; ++i) {
        const uint64_t back = static_cast<uint64_t>(count - i) * interval;
        const LiveReading v = readingAt(hostNowT - static_cast<std::time_t>(back), true);
        NodeRecord r;
        r.stamp = back > endStamp ? 0 : static_cast<uint32_t>(endStamp - back);
        r.temp = v.temp;
        r.rh = v.rh;
        if (invalidEvery != 0 && i % invalidEvery == 0)
            r = spoiled(r, i / invalidEvery - 1);
        m_log.push_back(r);
    }
}

void NodeSim::resetCounters() {
    m_counts.fill(0);
    m_total = 0;
    m_badFrames = 0;
    m_replies = 0;
    m_lastRequests.clear();
}

}  // namespace vth
