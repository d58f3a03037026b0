#pragma once

#include <string>

namespace vth {

// Plays an alarm sound: one WAV file, once, without waiting for it to end. The settings
// sheet's "试听" plays through it; tests use a double.
class AlarmSoundPlayer {
public:
    virtual ~AlarmSoundPlayer() = default;

    // Starts the file and returns at once: "" when it started, otherwise the text that
    // tells the operator why nothing plays. A sound still playing is stopped first.
    virtual std::string play(const std::string& path) = 0;
    // Ends any sound still playing; nothing when none plays.
    virtual void stop() = 0;
};

}  // namespace vth
