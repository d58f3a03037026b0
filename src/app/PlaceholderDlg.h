#pragma once

#include <QDialog>

namespace vth {

// Stands in, modally, for a settings dialog this build does not have yet, and says so.
class PlaceholderDlg : public QDialog {
    Q_OBJECT
public:
    explicit PlaceholderDlg(const QString& function, QWidget* parent = nullptr);
};

}  // namespace vth
