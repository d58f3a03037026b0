#include "settings/CVorn_TH_AlarmSet_Prop3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>

#include "alarm/SmsTestResult.h"
#include "link/Recorder.h"
#include "settings/AlarmSheetSaver.h"

namespace vth {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QCheckBox* check(QWidget* owner, const QString& text, const char* name, bool on) {
    auto* c = new QCheckBox(text, owner);
    c->setObjectName(name);
    c->setChecked(on);
    return c;
}

QLineEdit* lineEdit(QWidget* owner, const char* name, const std::string& text, int maxBytes = 0) {
    auto* e = new QLineEdit(q(text), owner);
    e->setObjectName(name);
    // Phone numbers are digits and "+"; a longer one would come back cut from sys.ini.
    if (maxBytes > 0)
        e->setMaxLength(maxBytes);
    return e;
}

QPushButton* button(QWidget* owner, const QString& text, const char* name) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Phone 1…5: check box and number edit, as the page numbers them.
constexpr const char* kPhoneChecks[kPhoneCount] = {"check1024", "check1025", "check1026",
                                                   "check1027", "check1028"};
constexpr const char* kPhoneEdits[kPhoneCount] = {"edit1007", "edit1010", "edit1009", "edit1008",
                                                  "edit1011"};

}  // namespace

// The sender's thread leaves the modem's answer here, under a lock of ours (where
// ThreadSanitizer sees it, not in Qt's event queue), and asks the page by name to show
// it; a page that has closed meanwhile is forgotten first.
struct CVorn_TH_AlarmSet_Prop3::TestAnswerBox {
    std::mutex lock;
    CVorn_TH_AlarmSet_Prop3* page = nullptr;
    std::string answer;
};

CVorn_TH_AlarmSet_Prop3::~CVorn_TH_AlarmSet_Prop3() {
    std::lock_guard guard(m_answerBox->lock);
    m_answerBox->page = nullptr;
}

CVorn_TH_AlarmSet_Prop3::CVorn_TH_AlarmSet_Prop3(Recorder& app, AlarmSheetSaver& saver,
                                                 QWidget* parent)
    : QWidget(parent), m_app(app), m_saver(saver), m_answerBox(std::make_shared<TestAnswerBox>()) {
    m_answerBox->page = this;
    setObjectName(QStringLiteral("CVorn_TH_AlarmSet_Prop3"));
    const SmsAlarmTexts t = SmsAlarmTextsOf(app.settings());

    m_enabled = check(this, QStringLiteral("启用短信报警"), "check1030", t.enabled);

    auto* phones = new QGroupBox(QStringLiteral("接收手机号"), this);
    auto* phoneGrid = new QGridLayout(phones);
    for (int i = 0; i < kPhoneCount; ++i) {
        m_phoneOn[i] = check(phones, QString::number(i + 1), kPhoneChecks[i], t.phoneEnabled[i]);
        m_phone[i] = lineEdit(phones, kPhoneEdits[i], t.phoneNumber[i], kPhoneNumberMaxBytes);
        phoneGrid->addWidget(m_phoneOn[i], i, 0);
        phoneGrid->addWidget(m_phone[i], i, 1);
    }

    auto* when = new QGroupBox(QStringLiteral("发送时机"), this);
    auto* whenGrid = new QGridLayout(when);
    m_onStart = check(when, QStringLiteral("报警开始发送"), "check1032", t.sendOnStart);
    m_during = check(when, QStringLiteral("报警期间发送"), "check1031", t.sendDuring);
    m_minutes = lineEdit(when, "edit1020", t.repeatMinutes);
    m_count = lineEdit(when, "edit1021", t.repeatCount);
    m_onEnd = check(when, QStringLiteral("报警解除发送"), "check1033", t.sendOnEnd);
    whenGrid->addWidget(m_onStart, 0, 0, 1, 3);
    whenGrid->addWidget(m_during, 1, 0, 1, 3);
    whenGrid->addWidget(new QLabel(QStringLiteral("发送间隔："), when), 2, 0);
    whenGrid->addWidget(m_minutes, 2, 1);
    whenGrid->addWidget(new QLabel(QStringLiteral("分钟"), when), 2, 2);
    whenGrid->addWidget(new QLabel(QStringLiteral("发送次数："), when), 3, 0);
    whenGrid->addWidget(m_count, 3, 1);
    whenGrid->addWidget(new QLabel(QStringLiteral("次"), when), 3, 2);
    whenGrid->addWidget(m_onEnd, 4, 0, 1, 3);

    m_port = new QComboBox(this);
    m_port->setObjectName(QStringLiteral("combo1035"));
    m_port->setEditable(true);
    m_port->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& port : SmsPortChoices(t.port)) m_port->addItem(q(port));
    m_port->setCurrentIndex(m_port->findText(q(t.port)));
    auto* portLabel = new QLabel(QStringLiteral("短信通信端口："), this);
    portLabel->setBuddy(m_port);
    // Out of sight, as designed; the edit carries the stored centre number.
    m_centre = lineEdit(this, "edit1014", t.centre, kSmsCentreMaxBytes);
    m_centre->hide();

    auto* test = new QGroupBox(QStringLiteral("短信测试"), this);
    auto* testGrid = new QGridLayout(test);
    testGrid->addWidget(new QLabel(QStringLiteral("测试手机号："), test), 0, 0);
    m_testNumber = lineEdit(test, "edit1012", {}, kPhoneNumberMaxBytes);
    testGrid->addWidget(m_testNumber, 0, 1);
    testGrid->addWidget(new QLabel(QStringLiteral("短信内容："), test), 1, 0);
    m_testText = lineEdit(test, "edit1013", {});
    testGrid->addWidget(m_testText, 1, 1);
    m_send = button(test, QStringLiteral("发送"), "btn1023");
    testGrid->addWidget(m_send, 1, 2);
    m_answer = new QLabel(test);
    m_answer->setObjectName(QStringLiteral("labelSmsAnswer"));
    m_answer->setWordWrap(true);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    testGrid->addWidget(m_answer, 2, 0, 1, 3);

    auto* store = button(this, QStringLiteral("同步短信报警设置"), "btn1046");

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(portLabel);
    portRow->addWidget(m_port, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(store);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enabled);
    layout->addWidget(phones);
    layout->addWidget(when);
    layout->addLayout(portRow);
    layout->addWidget(test);
    layout->addLayout(bottom);

    connect(m_send, &QPushButton::clicked, this, &CVorn_TH_AlarmSet_Prop3::sendTest);
    connect(store, &QPushButton::clicked, this, [this] {
        if (!m_saver.saveSmsWithoutPort(texts()))
            focusField(m_saver.refusedField());
    });
}

void CVorn_TH_AlarmSet_Prop3::sendTest() {
    const std::string number = m_testNumber->text().trimmed().toStdString();
    const std::string text = m_testText->text().toStdString();
    if (const std::string refused = SmsTestInputError(number, text); !refused.empty()) {
        m_app.notifier().showMessage(refused);
        (number.empty() ? m_testNumber : m_testText)->setFocus();
        return;
    }
    // The answer comes on the sender's thread, maybe after the sheet has closed.
    const std::shared_ptr<TestAnswerBox> box = m_answerBox;
    const bool queued = m_app.sms().sendTest(number, text, [box](const SmsTestResult& r) {
        std::lock_guard guard(box->lock);
        box->answer = SmsTestAnswerText(r);
        if (box->page)
            QMetaObject::invokeMethod(box->page, "showTestAnswer", Qt::QueuedConnection);
    });
    m_answer->setText(queued ? QStringLiteral("正在发送…") : q(kTestBusyText));
    m_send->setEnabled(!queued);
}

void CVorn_TH_AlarmSet_Prop3::showTestAnswer() {
    std::string answer;
    {
        std::lock_guard guard(m_answerBox->lock);
        answer = m_answerBox->answer;
    }
    m_answer->setText(q(answer));
    m_send->setEnabled(true);
}

SmsAlarmTexts CVorn_TH_AlarmSet_Prop3::texts() const {
    SmsAlarmTexts t;
    t.enabled = m_enabled->isChecked();
    for (int i = 0; i < kPhoneCount; ++i) {
        t.phoneEnabled[i] = m_phoneOn[i]->isChecked();
        t.phoneNumber[i] = m_phone[i]->text().toStdString();
    }
    t.sendOnStart = m_onStart->isChecked();
    t.sendDuring = m_during->isChecked();
    t.repeatMinutes = m_minutes->text().toStdString();
    t.repeatCount = m_count->text().toStdString();
    t.sendOnEnd = m_onEnd->isChecked();
    t.port = m_port->currentText().toStdString();
    t.centre = m_centre->text().toStdString();
    return t;
}

void CVorn_TH_AlarmSet_Prop3::focusField(AlarmSheetField field) {
    QWidget* w = field == AlarmSheetField::RepeatMinutes ? static_cast<QWidget*>(m_minutes)
                 : field == AlarmSheetField::RepeatCount ? static_cast<QWidget*>(m_count)
                 : field == AlarmSheetField::SmsPort     ? static_cast<QWidget*>(m_port)
                                                         : nullptr;
    if (!w)
        return;
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
}

}  // namespace vth
