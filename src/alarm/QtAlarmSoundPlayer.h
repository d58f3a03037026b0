#pragma once

#include <QObject>
#include <QSoundEffect>
#include <functional>
#include <string>

#include "alarm/AlarmSoundPlayer.h"

namespace vth {

class Notifier;

// The alarm sound through QSoundEffect. A file is handed to it only after its header
// passed CheckAlarmSoundFile and only when a sound output exists, so the operator is
// told why a sound stays silent instead of hearing nothing. A file the sound system
// still refuses while loading is reported through the notifier, once per play.
class QtAlarmSoundPlayer : public QObject, public AlarmSoundPlayer {
    Q_OBJECT
public:
    using OutputCheck = std::function<bool()>;

    // `hasOutput` tells whether a sound output device exists; the system's list when empty.
    explicit QtAlarmSoundPlayer(Notifier& notifier, OutputCheck hasOutput = {},
                                QObject* parent = nullptr);
    ~QtAlarmSoundPlayer() override;

    std::string play(const std::string& path) override;
    void stop() override;

    bool isPlaying() const { return m_effect.isPlaying(); }
    QSoundEffect::Status status() const { return m_effect.status(); }

    static bool SystemHasAudioOutput();

private:
    void onStatusChanged();

    Notifier& m_notifier;
    OutputCheck m_hasOutput;
    QSoundEffect m_effect;
    std::string m_path;
    bool m_failureShown = false;
};

}  // namespace vth
