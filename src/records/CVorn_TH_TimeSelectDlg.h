#pragma once

#include <QDialog>

#include "records/TimeRange.h"

class QDateEdit;
class QTimeEdit;

namespace vth {

class Recorder;

// Asks for the time range of a restore from the backup database. OK refuses a range
// whose end is not after its start and stays open.
class CVorn_TH_TimeSelectDlg : public QDialog {
    Q_OBJECT

public:
    explicit CVorn_TH_TimeSelectDlg(Recorder& app, QWidget* parent = nullptr);

    // After OK: the range, both ends included.
    const TimeRange& range() const { return m_range; }

private:
    void onOk();

    Recorder& m_app;
    TimeRange m_range;
    QDateEdit* m_startDate = nullptr;
    QTimeEdit* m_startTime = nullptr;
    QDateEdit* m_endDate = nullptr;
    QTimeEdit* m_endTime = nullptr;
};

}  // namespace vth
