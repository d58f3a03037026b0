#pragma once

#include <QDialog>

#include "records/TimeRange.h"

class QComboBox;
class QDateEdit;
class QRadioButton;
class QTimeEdit;

namespace vth {

class Recorder;

// Asks for the points and the time range of a range deletion; the page that opened it
// deletes. OK refuses a range whose end is not after its start and stays open.
class CVorn_TH_TimeSelectDelDataDlg : public QDialog {
    Q_OBJECT

public:
    explicit CVorn_TH_TimeSelectDelDataDlg(Recorder& app, QWidget* parent = nullptr);

    // After OK: the range, both ends included.
    TimeRange range() const { return m_result.range; }
    // After OK: the range with the points it is for.
    const DeleteRange& deleteRange() const { return m_result; }

private:
    void onOk();

    Recorder& m_app;
    DeleteRange m_result;
    QRadioButton* m_allPoints = nullptr;
    QRadioButton* m_onePoint = nullptr;
    QComboBox* m_point = nullptr;
    QDateEdit* m_startDate = nullptr;
    QTimeEdit* m_startTime = nullptr;
    QDateEdit* m_endDate = nullptr;
    QTimeEdit* m_endTime = nullptr;
};

}  // namespace vth
