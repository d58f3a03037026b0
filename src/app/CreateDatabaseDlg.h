#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;

namespace vth {

// Offered at start when the working directory has no database: the operator chooses the
// three accounts' passwords and the database is made with them. Declined, the program
// starts without a database as it always did.
class CreateDatabaseDlg : public QDialog {
    Q_OBJECT
public:
    CreateDatabaseDlg(const QString& databasePath, QWidget* parent = nullptr);

    void accept() override;

private:
    QString m_path;
    std::array<QLineEdit*, 3> m_password{};
    std::array<QLineEdit*, 3> m_repeated{};
    QLabel* m_problem = nullptr;
};

}  // namespace vth
