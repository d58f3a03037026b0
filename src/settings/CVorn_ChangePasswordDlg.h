#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vth {

class Recorder;

// Changes the password of the account of one level; knowing its old password is enough.
// Closes on success without a message and stays open after every refusal.
class CVorn_ChangePasswordDlg : public QDialog {
    Q_OBJECT

public:
    CVorn_ChangePasswordDlg(Recorder& app, int level, QWidget* parent = nullptr);

    int level() const { return m_level; }

private:
    void onSave();

    Recorder& m_app;
    int m_level;
    QLabel* m_user = nullptr;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_back = nullptr;
};

}  // namespace vth
