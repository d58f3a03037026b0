#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "settings/SmsAlarmPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vth {

class AlarmSheetSaver;
class Recorder;

// Page "短信报警设置": the text-message switches, the five receiving phones, when to
// send, and the modem's port; "同步短信报警设置" stores all but the port. "发送" sends the
// test text through the running sender and shows the modem's answer beside it.
class CVorn_TH_AlarmSet_Prop3 : public QWidget {
    Q_OBJECT
public:
    CVorn_TH_AlarmSet_Prop3(Recorder& app, AlarmSheetSaver& saver, QWidget* parent = nullptr);
    ~CVorn_TH_AlarmSet_Prop3() override;

    SmsAlarmTexts texts() const;
    void focusField(AlarmSheetField field);

private:
    struct TestAnswerBox;

    void sendTest();
    Q_INVOKABLE void showTestAnswer();

    Recorder& m_app;
    AlarmSheetSaver& m_saver;
    QCheckBox* m_enabled = nullptr;
    std::array<QCheckBox*, kPhoneCount> m_phoneOn{};
    std::array<QLineEdit*, kPhoneCount> m_phone{};
    QCheckBox* m_onStart = nullptr;
    QCheckBox* m_during = nullptr;
    QLineEdit* m_minutes = nullptr;
    QLineEdit* m_count = nullptr;
    QCheckBox* m_onEnd = nullptr;
    QComboBox* m_port = nullptr;
    QLineEdit* m_centre = nullptr;
    QLineEdit* m_testNumber = nullptr;
    QLineEdit* m_testText = nullptr;
    QPushButton* m_send = nullptr;
    QLabel* m_answer = nullptr;
    std::shared_ptr<TestAnswerBox> m_answerBox;
};

}  // namespace vth
