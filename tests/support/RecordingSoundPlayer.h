#pragma once

#include <deque>
#include <string>
#include <vector>

#include "alarm/AlarmSoundPlayer.h"

namespace vth::test {

// An alarm sound player that plays nothing: it notes every call ("play <path>", "stop")
// and answers each play with the next scripted text, "" (started) when none is left.
class RecordingSoundPlayer : public AlarmSoundPlayer {
public:
    std::string play(const std::string& path) override {
        calls.push_back("play " + path);
        if (answers.empty())
            return {};
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void stop() override { calls.push_back("stop"); }

    std::vector<std::string> calls;
    std::deque<std::string> answers;
};

}  // namespace vth::test
