#include "app/AlarmBanner.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QPushButton>

#include "alarm/AlarmReplay.h"
#include "alarm/AlarmTexts.h"
#include "alarm/QtAlarmSoundPlayer.h"
#include "link/Recorder.h"
#include "widgets/UiFonts.h"

namespace vth {

// Hears the monitor on its threads and has the banner look again on the window thread;
// a call still queued when the banner is gone is dropped with it.
class AlarmBanner::Relay : public AlarmListener {
public:
    explicit Relay(AlarmBanner* banner) : m_banner(banner) {}
    void onAlarmStarted(const AlarmNotice&) override { post(); }
    void onAlarmEnded(const AlarmNotice&) override { post(); }
    void onAlarmsAcknowledged(const std::vector<AlarmNotice>&) override { post(); }
    void onAlarmsReset() override { post(); }

private:
    void post() {
        AlarmBanner* b = m_banner;
        QMetaObject::invokeMethod(b, [b] { b->refresh(); }, Qt::QueuedConnection);
    }
    AlarmBanner* m_banner;
};

AlarmBanner::AlarmBanner(Recorder& app, AlarmSoundPlayer* player, QWidget* parent)
    : QWidget(parent),
      m_app(app),
      m_ownPlayer(player ? nullptr : std::make_unique<QtAlarmSoundPlayer>(app.notifier())),
      m_player(player ? player : m_ownPlayer.get()),
      m_text(new QLabel(this)),
      m_problem(new QLabel(this)),
      m_ack(new QPushButton(QString::fromUtf8(kAcknowledgeText), this)),
      m_relay(std::make_unique<Relay>(this)) {
    setObjectName(QStringLiteral("alarmBanner"));
    m_text->setObjectName(QStringLiteral("alarmBannerText"));
    m_problem->setObjectName(QStringLiteral("alarmSoundProblem"));
    m_ack->setObjectName(QStringLiteral("alarmAckButton"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#alarmBanner { background: rgb(210, 0, 6); }"
                                 "#alarmBannerText, #alarmSoundProblem { color: white; }"));
    m_text->setFont(DesignFont(QStringLiteral("黑体"), 12.0));
    m_problem->setFont(DesignFont(QStringLiteral("宋体"), 9.0));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(m_text, 1);
    row->addWidget(m_problem);
    row->addWidget(m_ack);
    connect(m_ack, &QPushButton::clicked, this, &AlarmBanner::acknowledge);
    connect(&m_replay, &QTimer::timeout, this, &AlarmBanner::replay);
    hide();
    m_app.alarms().addListener(m_relay.get());
    refresh();
}

AlarmBanner::~AlarmBanner() {
    m_app.alarms().removeListener(m_relay.get());
    if (m_sounding)
        m_player->stop();
}

void AlarmBanner::refresh() {
    const std::vector<ActiveAlarm> alarms = m_app.alarms().active();
    const QString text = QString::fromStdString(AlarmBannerText(alarms));
    m_text->setText(text);
    m_text->setToolTip(text);
    const bool open = std::any_of(alarms.begin(), alarms.end(),
                                  [](const ActiveAlarm& a) { return !a.acknowledged; });
    m_ack->setEnabled(open);
    if (isHidden() == !alarms.empty()) {
        setVisible(!alarms.empty());
        emit shownChanged(!alarms.empty());
    }
    const bool wanted = m_app.alarms().soundWanted();
    if (wanted && !m_sounding)
        startSound();
    else if (!wanted && m_sounding)
        stopSound();
}

void AlarmBanner::acknowledge() {
    m_app.alarms().acknowledge(m_app.UserLevel());
    refresh();
}

void AlarmBanner::startSound() {
    m_sounding = true;
    play();
}

void AlarmBanner::stopSound() {
    m_sounding = false;
    m_replay.stop();
    m_player->stop();
    m_problem->clear();
}

void AlarmBanner::replay() {
    if (!m_sounding)
        return;
    if (!m_app.alarms().soundWanted()) {
        stopSound();
        return;
    }
    play();
}

void AlarmBanner::play() {
    const std::string& path = m_app.settings().AlarmSoundPath;
    const std::string problem = m_player->play(path);
    m_problem->setText(QString::fromStdString(problem));
    // A file that cannot play is named once, not tried again until the next alarm.
    if (problem.empty())
        m_replay.start(static_cast<int>(AlarmReplayPeriod(path).count()));
    else
        m_replay.stop();
}

}  // namespace vth
