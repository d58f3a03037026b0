#include "app/PlaceholderDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vth {

PlaceholderDlg::PlaceholderDlg(const QString& function, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PlaceholderDlg"));
    setWindowTitle(function);
    auto* text = new QLabel(QStringLiteral("“%1”功能在此版本中尚未提供。").arg(function), this);
    text->setObjectName(QStringLiteral("lblNotAvailable"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

}  // namespace vth
