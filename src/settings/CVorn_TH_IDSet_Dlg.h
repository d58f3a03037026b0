#pragma once

#include <QDialog>

#include "settings/PointSettings.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vth {

class Recorder;

// Point settings of one monitoring point: name and alarm switch (database and point
// table), node ID, limits and offsets (node commands). Fills itself from the record when
// opened; OK checks the input and hands the values to ApplyPointSettings.
class CVorn_TH_IDSet_Dlg : public QDialog {
    Q_OBJECT

public:
    CVorn_TH_IDSet_Dlg(Recorder& app, int pointIndex, QWidget* parent = nullptr);

    // The fields as they stand now, as typed.
    PointSettingsTexts texts() const;

private:
    void onOk();
    QWidget* fieldWidget(PointSettingsField field) const;

    Recorder& m_app;
    int m_pointIndex;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_id = nullptr;
    QComboBox* m_warnSwitch = nullptr;
    QLineEdit* m_tempUp = nullptr;
    QLineEdit* m_tempLow = nullptr;
    QLineEdit* m_rhUp = nullptr;
    QLineEdit* m_rhLow = nullptr;
    QGroupBox* m_offsets = nullptr;
    QLineEdit* m_tempOffset = nullptr;
    QLineEdit* m_rhOffset = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace vth
