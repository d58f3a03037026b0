#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vth {

class Recorder;

// Switches the operator account after checking its password, and opens the password
// dialog for the account named in the combo box.
class CVorn_TH_UserManger_Dlg : public QDialog {
    Q_OBJECT

public:
    explicit CVorn_TH_UserManger_Dlg(Recorder& app, QWidget* parent = nullptr);

    Q_SIGNAL void userSwitched(int level);

private:
    void onSwitch();
    void onChangePassword();

    Recorder& m_app;
    QLabel* m_currentUser = nullptr;
    QComboBox* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_switch = nullptr;
    QPushButton* m_changePassword = nullptr;
    QPushButton* m_exit = nullptr;
};

}  // namespace vth
