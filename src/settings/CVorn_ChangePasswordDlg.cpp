#include "settings/CVorn_ChangePasswordDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "settings/UserAccounts.h"

namespace vth {

namespace {

QLineEdit* addPasswordRow(QGridLayout* grid, QWidget* owner, const QString& label,
                          const char* name) {
    const int row = grid->rowCount();
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    auto* caption = new QLabel(label, owner);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

}  // namespace

CVorn_ChangePasswordDlg::CVorn_ChangePasswordDlg(Recorder& app, int level, QWidget* parent)
    : QDialog(parent), m_app(app), m_level(level) {
    setObjectName("CVorn_ChangePasswordDlg");
    setWindowTitle(QStringLiteral("修改密码"));

    m_user = new QLabel(QString::fromUtf8(UserDialogText(level)), this);
    m_user->setObjectName("labelSelectedUser");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("所选用户:"), this), 0, 0);
    grid->addWidget(m_user, 0, 1);
    m_old = addPasswordRow(grid, this, QStringLiteral("原密码："), "editOld");
    m_new = addPasswordRow(grid, this, QStringLiteral("新密码："), "editNew");
    m_confirm = addPasswordRow(grid, this, QStringLiteral("确认新密码："), "editConfirm");

    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName("btnSave");
    m_save->setDefault(true);
    m_back = new QPushButton(QStringLiteral("返回"), this);
    m_back->setObjectName("btnBack");
    m_back->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_back);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_save, &QPushButton::clicked, this, &CVorn_ChangePasswordDlg::onSave);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
}

void CVorn_ChangePasswordDlg::onSave() {
    if (ChangePassword(m_level, m_old->text().toStdString(), m_new->text().toStdString(),
                       m_confirm->text().toStdString(), m_app.notifier()))
        accept();
}

}  // namespace vth
