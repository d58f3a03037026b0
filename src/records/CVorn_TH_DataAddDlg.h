#pragma once

#include <QDialog>
#include <vector>

#include "records/ManualEntry.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace vth {

class Recorder;

// Adds samples by hand: one at a chosen time, or a series over a time range with a fixed
// interval and random variation; out-of-limit samples also get their alarm events. Each
// add stores its rows at once and the dialog stays open; OK and Cancel only close it.
class CVorn_TH_DataAddDlg : public QDialog {
    Q_OBJECT

public:
    explicit CVorn_TH_DataAddDlg(Recorder& app, QWidget* parent = nullptr);

    // Every sample stored while the dialog was open, in the order stored.
    const std::vector<ManualSample>& added() const { return m_added; }

    SingleEntryInput singleInput() const;
    SeriesEntryInput seriesInput() const;

private:
    void onAddSingle();
    void onAddSeries();
    void refuse(const std::string& message, EntryField field);
    QWidget* fieldWidget(EntryField field) const;

    Recorder& m_app;
    std::vector<ManualSample> m_added;

    QComboBox* m_point = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QLineEdit* m_temperature = nullptr;
    QLineEdit* m_humidity = nullptr;
    QPushButton* m_addSingle = nullptr;
    QDateEdit* m_startDate = nullptr;
    QTimeEdit* m_startTime = nullptr;
    QDateEdit* m_endDate = nullptr;
    QTimeEdit* m_endTime = nullptr;
    QLineEdit* m_interval = nullptr;
    QLineEdit* m_baseTemperature = nullptr;
    QLineEdit* m_baseHumidity = nullptr;
    QLineEdit* m_tempVariation = nullptr;
    QLineEdit* m_rhVariation = nullptr;
    QPushButton* m_addSeries = nullptr;
};

}  // namespace vth
