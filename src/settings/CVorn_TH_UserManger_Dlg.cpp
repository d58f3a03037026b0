#include "settings/CVorn_TH_UserManger_Dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "settings/CVorn_ChangePasswordDlg.h"
#include "settings/UserAccounts.h"

namespace vth {

CVorn_TH_UserManger_Dlg::CVorn_TH_UserManger_Dlg(Recorder& app, QWidget* parent)
    : QDialog(parent), m_app(app) {
    setObjectName("CVorn_TH_UserManger_Dlg");
    setWindowTitle(QStringLiteral("用户管理"));

    m_currentUser = new QLabel(QString::fromUtf8(UserDialogText(app.UserLevel())), this);
    m_currentUser->setObjectName("labelCurrentUser");

    // The senior account is not listed; it is chosen by typing its name.
    m_account = new QComboBox(this);
    m_account->setObjectName("comboUser");
    m_account->setEditable(true);
    m_account->setInsertPolicy(QComboBox::NoInsert);
    m_account->addItems({QString::fromUtf8(AccountName(0)), QString::fromUtf8(AccountName(1))});
    m_account->setCurrentIndex(0);

    m_password = new QLineEdit(this);
    m_password->setObjectName("editPassword");
    m_password->setEchoMode(QLineEdit::Password);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("当前用户:"), this), 0, 0);
    grid->addWidget(m_currentUser, 0, 1);
    auto* accountLabel = new QLabel(QStringLiteral("用户选择:"), this);
    accountLabel->setBuddy(m_account);
    grid->addWidget(accountLabel, 1, 0);
    grid->addWidget(m_account, 1, 1);
    auto* passwordLabel = new QLabel(QStringLiteral("密        码:"), this);
    passwordLabel->setBuddy(m_password);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(m_password, 2, 1);

    // Default button, so Enter in the password edit switches.
    m_switch = new QPushButton(QStringLiteral("切换所选用户"), this);
    m_switch->setObjectName("btnSwitch");
    m_switch->setDefault(true);
    m_changePassword = new QPushButton(QStringLiteral("修改密码"), this);
    m_changePassword->setObjectName("btnChangePassword");
    m_changePassword->setAutoDefault(false);
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName("btnExit");
    m_exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_switch);
    buttons->addWidget(m_changePassword);
    buttons->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_switch, &QPushButton::clicked, this, &CVorn_TH_UserManger_Dlg::onSwitch);
    connect(m_changePassword, &QPushButton::clicked, this,
            &CVorn_TH_UserManger_Dlg::onChangePassword);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

void CVorn_TH_UserManger_Dlg::onSwitch() {
    const auto level = SwitchUser(m_account->currentText().toStdString(),
                                  m_password->text().toStdString(), m_app.UserLevel(),
                                  m_app.notifier());
    if (!level)
        return;
    m_currentUser->setText(QString::fromUtf8(UserDialogText(*level)));
    emit userSwitched(*level);
    accept();
}

void CVorn_TH_UserManger_Dlg::onChangePassword() {
    const auto level = LevelOfAccount(m_account->currentText().toStdString());
    if (!level) {
        m_app.notifier().showMessage(kUnknownAccountText, "修改密码");
        return;
    }
    // Window-modal without a nested event loop of our own: the user dialog waits behind
    // it and the dialog deletes itself when closed.
    auto* dlg = new CVorn_ChangePasswordDlg(m_app, *level, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}

}  // namespace vth
