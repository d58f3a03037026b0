#pragma once

#include <QDialog>
#include <ctime>

#include "audit/AuditView.h"

class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace vth {

class Recorder;
class AuditLogModel;

// The audit trail for level 2: the rows whose time lies in a range, and their export as a
// GBK text file (tabs, CRLF). Opens on the default range and lists it at once.
class CVorn_TH_AuditLogDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "审计记录";

    explicit CVorn_TH_AuditLogDlg(Recorder& app, QWidget* parent = nullptr,
                                  std::time_t now = std::time(nullptr));

    AuditRange range() const;
    const AuditLogModel& model() const { return *m_model; }

private:
    void onQuery();
    void onExport();

    Recorder& m_app;
    AuditLogModel* m_model = nullptr;
    QDateTimeEdit* m_from = nullptr;
    QDateTimeEdit* m_to = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_list = nullptr;
};

}  // namespace vth
