#include "alarm/AlarmSoundFile.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace vth {

namespace {

uint32_t le32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
uint16_t le16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

constexpr uint16_t kPcm = 1;

SoundFileCheck checkFormat(const char* fmt) {
    const uint16_t tag = le16(fmt);
    const uint16_t channels = le16(fmt + 2);
    const uint32_t rate = le32(fmt + 4);
    const uint16_t bits = le16(fmt + 14);
    // Float and "extensible" headers are valid WAV files the sound system refuses.
    if (tag != kPcm || channels == 0 || rate == 0)
        return SoundFileCheck::Encoding;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return SoundFileCheck::Encoding;
    return SoundFileCheck::Ok;
}

}  // namespace

SoundFileCheck CheckAlarmSoundFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return SoundFileCheck::Missing;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return SoundFileCheck::Missing;
    const auto size = static_cast<uint64_t>(st.st_size);

    std::array<char, 12> riff{};
    if (!in.read(riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return SoundFileCheck::NotWav;

    // Chunks follow each other, each padded to an even length; "fmt " comes before "data".
    uint64_t at = riff.size();
    bool haveFormat = false;
    while (at + 8 <= size) {
        std::array<char, 8> head{};
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(head.data(), head.size()))
            return SoundFileCheck::NotWav;
        const uint64_t length = le32(head.data() + 4);
        const uint64_t body = at + 8;
        if (body + length > size)
            return SoundFileCheck::NotWav;  // cut off: the player would wait for it forever
        if (std::memcmp(head.data(), "fmt ", 4) == 0) {
            std::array<char, 16> fmt{};
            if (length < fmt.size() || !in.read(fmt.data(), fmt.size()))
                return SoundFileCheck::NotWav;
            if (const SoundFileCheck c = checkFormat(fmt.data()); c != SoundFileCheck::Ok)
                return c;
            haveFormat = true;
        } else if (std::memcmp(head.data(), "data", 4) == 0) {
            if (!haveFormat)
                return SoundFileCheck::NotWav;
            return length == 0 ? SoundFileCheck::Empty : SoundFileCheck::Ok;
        }
        at = body + length + (length & 1);
    }
    return SoundFileCheck::NotWav;
}

std::string SoundFileCheckText(SoundFileCheck check, const std::string& path) {
    switch (check) {
        case SoundFileCheck::Ok:
            return {};
        case SoundFileCheck::Missing:
            return kSoundMissingText + path;
        case SoundFileCheck::NotWav:
            return kSoundNotWavText + path;
        case SoundFileCheck::Encoding:
            return kSoundEncodingText + path;
        case SoundFileCheck::Empty:
            return kSoundEmptyText + path;
    }
    return {};
}

}  // namespace vth
