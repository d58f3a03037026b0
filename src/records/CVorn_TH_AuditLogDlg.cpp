#include "records/CVorn_TH_AuditLogDlg.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "records/AuditLogModel.h"

namespace vth {

namespace {

constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

QDateTimeEdit* timeEdit(const char* name, const std::string& text, QWidget* parent) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setDisplayFormat(QString::fromUtf8(kTimeFormat));
    edit->setCalendarPopup(true);
    edit->setDateTime(
        QDateTime::fromString(QString::fromStdString(text), QString::fromUtf8(kTimeFormat)));
    return edit;
}

std::string timeText(const QDateTimeEdit* edit) {
    return edit->dateTime().toString(QString::fromUtf8(kTimeFormat)).toStdString();
}

QLabel* label(const char* name, const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

QPushButton* button(const char* name, const char* text, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

CVorn_TH_AuditLogDlg::CVorn_TH_AuditLogDlg(Recorder& app, QWidget* parent, std::time_t now)
    : QDialog(parent), m_app(app) {
    setObjectName(QStringLiteral("CVorn_TH_AuditLogDlg"));
    setWindowTitle(QString::fromUtf8(kCaption));
    resize(1000, 600);

    const AuditRange start = DefaultAuditRange(now);
    m_from = timeEdit("timeFrom", start.from, this);
    m_to = timeEdit("timeTo", start.to, this);
    m_query = button("btnQuery", "查询", this);
    m_export = button("btnExport", "导出", this);
    auto* close = button("btnClose", "关闭", this);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));

    m_model = new AuditLogModel(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("listAudit"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);

    auto* bar = new QHBoxLayout;
    bar->addWidget(label("lblFrom", "开始时间：", this));
    bar->addWidget(m_from);
    bar->addWidget(label("lblTo", "结束时间：", this));
    bar->addWidget(m_to);
    bar->addWidget(m_query);
    bar->addWidget(m_export);
    bar->addStretch();
    bar->addWidget(m_count);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_list);
    layout->addLayout(bottom);

    connect(m_query, &QPushButton::clicked, this, &CVorn_TH_AuditLogDlg::onQuery);
    connect(m_export, &QPushButton::clicked, this, &CVorn_TH_AuditLogDlg::onExport);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    onQuery();
}

AuditRange CVorn_TH_AuditLogDlg::range() const {
    return {timeText(m_from), timeText(m_to)};
}

void CVorn_TH_AuditLogDlg::onQuery() {
    const AuditRange r = range();
    if (const std::string refusal = CheckAuditRange(r); !refusal.empty()) {
        m_app.notifier().showMessage(refusal, kCaption);
        return;
    }
    auto rows = LoadAuditRows(r.from, r.to);
    if (!rows) {
        m_app.notifier().showMessage(kAuditReadFailedText, kCaption);
        return;
    }
    m_model->setRows(std::move(*rows));
    m_list->resizeColumnsToContents();
    m_count->setText(QStringLiteral("共 %1 条").arg(m_model->rowCount()));
}

void CVorn_TH_AuditLogDlg::onExport() {
    if (m_model->rows().empty()) {
        m_app.notifier().showMessage(kAuditNothingToExportText, kCaption);
        return;
    }
    QFileDialog chooser(this, QStringLiteral("导出审计记录"), QDir::currentPath(),
                        QStringLiteral("文本文件 (*.txt)"));
    chooser.setObjectName(QStringLiteral("exportFileDialog"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(QStringLiteral("txt"));
    chooser.selectFile(QStringLiteral("审计记录.txt"));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const std::string path = QFile::encodeName(chooser.selectedFiles().front()).toStdString();
    const bool written = WriteAuditExport(path, m_model->rows());
    m_app.notifier().showMessage(written ? kAuditExportDoneText : kAuditExportFailedText, kCaption);
}

}  // namespace vth
