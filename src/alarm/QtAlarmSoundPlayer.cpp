#include "alarm/QtAlarmSoundPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QUrl>

#include "alarm/AlarmSoundFile.h"
#include "common/Notifier.h"

namespace vth {

QtAlarmSoundPlayer::QtAlarmSoundPlayer(Notifier& notifier, OutputCheck hasOutput, QObject* parent)
    : QObject(parent),
      m_notifier(notifier),
      m_hasOutput(hasOutput ? std::move(hasOutput) : OutputCheck(&SystemHasAudioOutput)) {
    connect(&m_effect, &QSoundEffect::statusChanged, this, &QtAlarmSoundPlayer::onStatusChanged);
}

QtAlarmSoundPlayer::~QtAlarmSoundPlayer() {
    m_effect.stop();
}

bool QtAlarmSoundPlayer::SystemHasAudioOutput() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

std::string QtAlarmSoundPlayer::play(const std::string& path) {
    m_effect.stop();
    if (const SoundFileCheck check = CheckAlarmSoundFile(path); check != SoundFileCheck::Ok)
        return SoundFileCheckText(check, path);
    if (!m_hasOutput())
        return kNoAudioOutputText;

    const QUrl url =
        QUrl::fromLocalFile(QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath());
    // The same source is not loaded again; after a failure (or a file changed since) it
    // must be, so the source is cleared first.
    if (m_effect.source() == url && m_effect.status() != QSoundEffect::Ready)
        m_effect.setSource(QUrl());
    m_path = path;
    m_failureShown = false;
    m_effect.setSource(url);
    m_effect.setLoopCount(1);
    m_effect.play();
    return {};
}

void QtAlarmSoundPlayer::stop() {
    m_effect.stop();
}

void QtAlarmSoundPlayer::onStatusChanged() {
    if (m_effect.status() != QSoundEffect::Error || m_failureShown || m_path.empty())
        return;
    m_failureShown = true;
    m_notifier.postMessage(kSoundNotPlayableText + m_path);
}

}  // namespace vth
