#include "app/CreateDatabaseDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NewDatabase.h"
#include "db/DbSchema.h"

namespace vth {

CreateDatabaseDlg::CreateDatabaseDlg(const QString& databasePath, QWidget* parent)
    : QDialog(parent), m_path(databasePath) {
    setObjectName(QStringLiteral("CreateDatabaseDlg"));
    setWindowTitle(QStringLiteral("创建数据库"));
    auto* intro = new QLabel(
        QStringLiteral("没有找到数据库文件：\n%1\n\n请为三个账户设置密码，以创建新的数据库。")
            .arg(databasePath),
        this);
    intro->setWordWrap(true);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("密码"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认密码"), this), 0, 2);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(kAccountNames[static_cast<std::size_t>(i)]), this),
                        i + 1, 0);
        for (auto* edits : {&m_password, &m_repeated}) {
            auto* edit = new QLineEdit(this);
            edit->setEchoMode(QLineEdit::Password);
            edit->setObjectName(QStringLiteral("%1%2")
                                    .arg(edits == &m_password ? QStringLiteral("editPassword")
                                                              : QStringLiteral("editRepeat"))
                                    .arg(i));
            (*edits)[static_cast<std::size_t>(i)] = edit;
            grid->addWidget(edit, i + 1, edits == &m_password ? 1 : 2);
        }
    }
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("labelProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("创建"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnCreate"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CreateDatabaseDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CreateDatabaseDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
}

void CreateDatabaseDlg::accept() {
    NewAccountPasswords chosen;
    for (std::size_t i = 0; i < 3; ++i) {
        chosen.password[i] = m_password[i]->text().toStdString();
        chosen.repeated[i] = m_repeated[i]->text().toStdString();
    }
    std::string error;
    if (!CreateMainDatabase(m_path.toStdString(), chosen, error)) {
        // Stays open with the reason, so the operator can correct and try again.
        m_problem->setText(QString::fromStdString(error));
        return;
    }
    QDialog::accept();
}

}  // namespace vth
