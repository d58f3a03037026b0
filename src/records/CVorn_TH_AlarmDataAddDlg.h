#pragma once

#include <QDialog>
#include <optional>

#include "records/ManualEntry.h"

class QDateEdit;
class QRadioButton;
class QTimeEdit;

namespace vth {

class Recorder;

// Adds one mains-power event (power failed or restored) at a chosen time. OK stores it
// and closes the dialog, also when it could not be stored.
class CVorn_TH_AlarmDataAddDlg : public QDialog {
    Q_OBJECT

public:
    explicit CVorn_TH_AlarmDataAddDlg(Recorder& app, QWidget* parent = nullptr);

    // The event stored by OK; nullopt when nothing was stored.
    const std::optional<AddedMainsEvent>& added() const { return m_added; }

private:
    void onOk();

    Recorder& m_app;
    std::optional<AddedMainsEvent> m_added;
    QRadioButton* m_powerFailed = nullptr;
    QRadioButton* m_powerRestored = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
};

}  // namespace vth
