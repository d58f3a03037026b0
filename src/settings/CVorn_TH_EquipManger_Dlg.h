#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/DeviceSettings.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vth {

class Recorder;

// Device management: the two storage intervals of the node the link serves and the serial
// port of the node bus. Fills itself from the settings when opened; OK hands the values to
// ApplyDeviceSettings, which calls `restartProgram` after storing a new port.
class CVorn_TH_EquipManger_Dlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 325;
    static constexpr int kHeight = 300;

    // `serialDevices`: the devices the port list offers; the ones present when not given.
    CVorn_TH_EquipManger_Dlg(Recorder& app, std::function<void()> restartProgram,
                             QWidget* parent = nullptr,
                             std::optional<std::vector<std::string>> serialDevices = std::nullopt);

    // The controls as they stand now.
    DeviceSettingsValues values() const;

private:
    QLineEdit* addInterval(QWidget* group, const char* name, IntervalPart part, int value,
                           const char* unit);
    void onOk();

    Recorder& m_app;
    std::function<void()> m_restart;
    QLineEdit* m_pointCount = nullptr;
    QLineEdit* m_normal[3] = {};
    QLineEdit* m_alarm[3] = {};
    QComboBox* m_port = nullptr;
    QRadioButton* m_serial = nullptr;
    QRadioButton* m_network = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace vth
