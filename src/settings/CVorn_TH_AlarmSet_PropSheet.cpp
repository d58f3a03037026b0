#include "settings/CVorn_TH_AlarmSet_PropSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "settings/CVorn_TH_AlarmSet_Prop1.h"
#include "settings/CVorn_TH_AlarmSet_Prop2.h"
#include "settings/CVorn_TH_AlarmSet_Prop3.h"

namespace vth {

namespace {

QPushButton* button(QWidget* owner, const QString& text, const char* name) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(name);
    return b;
}

}  // namespace

CVorn_TH_AlarmSet_PropSheet::CVorn_TH_AlarmSet_PropSheet(Recorder& app, AlarmSoundPlayer& player,
                                                         std::function<void()> restart,
                                                         QWidget* parent)
    : QDialog(parent),
      m_app(app),
      m_saver(app.settings(), app.notifier(), app.UserLevel()),
      m_restart(std::move(restart)) {
    setObjectName(QStringLiteral("CVorn_TH_AlarmSet_PropSheet"));
    setWindowTitle(QStringLiteral("报警设置"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_limits = new CVorn_TH_AlarmSet_Prop1(app, m_tabs);
    m_basic = new CVorn_TH_AlarmSet_Prop2(app, player, m_tabs);
    m_sms = new CVorn_TH_AlarmSet_Prop3(app, m_saver, m_tabs);
    m_tabs->addTab(m_limits, QStringLiteral("报警值设置"));
    m_tabs->addTab(m_basic, QStringLiteral("报警基本设置"));
    m_tabs->addTab(m_sms, QStringLiteral("短信报警设置"));

    auto* ok = button(this, QStringLiteral("确定"), "btnOK");
    ok->setDefault(true);
    auto* cancel = button(this, QStringLiteral("取消"), "btnCancel");
    auto* apply = button(this, QStringLiteral("应用(&A)"), "btnApply");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CVorn_TH_AlarmSet_PropSheet::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &CVorn_TH_AlarmSet_PropSheet::onApply);
}

AlarmPage CVorn_TH_AlarmSet_PropSheet::activePage() const {
    return static_cast<AlarmPage>(m_tabs->currentIndex());
}

AlarmSheetTexts CVorn_TH_AlarmSet_PropSheet::texts() const {
    return {m_limits->texts(), m_basic->texts(), m_sms->texts()};
}

void CVorn_TH_AlarmSet_PropSheet::focusRefused() {
    const AlarmSheetField field = m_saver.refusedField();
    switch (activePage()) {
        case AlarmPage::Limits:
            m_limits->focusField(field);
            break;
        case AlarmPage::Basic:
            m_basic->focusField(field);
            break;
        case AlarmPage::Sms:
            m_sms->focusField(field);
            break;
    }
}

void CVorn_TH_AlarmSet_PropSheet::onOk() {
    switch (m_saver.ok(activePage(), texts())) {
        case AlarmSheetSaver::OkStep::Stay:
            focusRefused();
            return;
        case AlarmSheetSaver::OkStep::RestartAndClose:
            if (m_restart)
                m_restart();
            break;
        case AlarmSheetSaver::OkStep::Close:
            break;
    }
    m_app.alarms().refresh();  // a switch turned off silences at once
    accept();
}

void CVorn_TH_AlarmSet_PropSheet::onApply() {
    if (!m_saver.apply(activePage(), texts()))
        focusRefused();
    else
        m_app.alarms().refresh();
}

}  // namespace vth
