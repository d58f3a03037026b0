#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace vth {

class AlarmSoundPlayer;
class Recorder;

// The strip over the foot of the pages while any point is in alarm: it names the alarms,
// sounds the configured tone again and again while one is not acknowledged, and offers
// "确认报警", which silences them (the strip stays until they end). It only presents
// what the alarm monitor decides.
class AlarmBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;

    // Without a `player` the banner plays through Qt Multimedia.
    explicit AlarmBanner(Recorder& app, AlarmSoundPlayer* player = nullptr,
                         QWidget* parent = nullptr);
    ~AlarmBanner() override;

    // Shows the alarms of this moment and starts or stops the sound (window thread).
    void refresh();
    // The replay timer's turn: the tone once more while the sound is wanted.
    void replay();
    void acknowledge();

    bool sounding() const { return m_sounding; }
    bool replayScheduled() const { return m_replay.isActive(); }

signals:
    // The banner appeared or went: the window gives it room or takes it back.
    void shownChanged(bool shown);

private:
    class Relay;

    void startSound();
    void stopSound();
    void play();

    Recorder& m_app;
    std::unique_ptr<AlarmSoundPlayer> m_ownPlayer;
    AlarmSoundPlayer* m_player;
    QLabel* m_text;
    QLabel* m_problem;
    QPushButton* m_ack;
    QTimer m_replay;
    bool m_sounding = false;
    std::unique_ptr<Relay> m_relay;
};

}  // namespace vth
