#pragma once

#include <QWidget>

#include "settings/AlarmBasicPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vth {

class AlarmSoundPlayer;
class Recorder;

// Page "报警基本设置": the alarm event recording switch with its interval, and the alarm
// sound: on or off, a built-in tone or a chosen WAV file, which "试听" plays and "停止"
// stops.
class CVorn_TH_AlarmSet_Prop2 : public QWidget {
    Q_OBJECT
public:
    CVorn_TH_AlarmSet_Prop2(Recorder& app, AlarmSoundPlayer& player, QWidget* parent = nullptr);

    AlarmBasicTexts texts() const;
    void focusField(AlarmSheetField field);

private:
    void followSource();
    void onChooseFile();
    void onListen();

    Recorder& m_app;
    AlarmSoundPlayer& m_player;
    QCheckBox* m_live = nullptr;
    QCheckBox* m_record = nullptr;
    QLineEdit* m_hours = nullptr;
    QLineEdit* m_minutes = nullptr;
    QLineEdit* m_seconds = nullptr;
    QCheckBox* m_sound = nullptr;
    QRadioButton* m_builtIn = nullptr;
    QRadioButton* m_file = nullptr;
    QComboBox* m_sounds = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
};

}  // namespace vth
