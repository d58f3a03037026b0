#pragma once

#include <QDialog>
#include <QRect>

#include "settings/OneKeySettings.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vth {

class Recorder;

// The one-key functions: start collecting the node's history now, set the node's clock now,
// shift recorded values at or beyond their limits back (level 2 only), and the switches
// that make the first two automatic. Below level 2 the window shows the left group only.
class CVorn_TH_OneKeyFun_Dlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kReducedWidth = 282;
    static constexpr int kReducedHeight = 215;
    static constexpr QRect kReducedOk{55, 151, 65, 25};
    static constexpr QRect kReducedCancel{155, 151, 65, 25};

    CVorn_TH_OneKeyFun_Dlg(Recorder& app, QWidget* parent = nullptr);

    // The check boxes as they stand now.
    OneKeySwitches switches() const;

private:
    // A rectangle of the dialog template in pixels of the standard dialog font.
    static QRect fromDialogUnits(int x, int y, int w, int h);
    QCheckBox* addCheck(const char* name, const char* text, int x, int y, int w, bool checked);
    QPushButton* addButton(const char* name, const char* text, QRect r);

    void onSyncHistory();
    void onSyncNodeTime();
    void onShiftValues();
    void onOk();

    Recorder& m_app;
    QGroupBox* m_syncGroup = nullptr;
    QGroupBox* m_shiftGroup = nullptr;
    QCheckBox* m_autoSyncHistory = nullptr;
    QCheckBox* m_autoSyncNodeTime = nullptr;
    QCheckBox* m_autoSyncServerTime = nullptr;
    QCheckBox* m_clearAfterSync = nullptr;
    QLineEdit* m_tempShift = nullptr;
    QLineEdit* m_rhShift = nullptr;
    QPushButton* m_syncHistory = nullptr;
    QPushButton* m_syncNodeTime = nullptr;
    QPushButton* m_syncServerTime = nullptr;
    QPushButton* m_shift = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace vth
