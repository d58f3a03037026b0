#include "views/CVorn_TH_PlaneManageDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <ctime>

#include "link/Recorder.h"
#include "views/CPlaneGraphControl.h"
#include "views/CVorn_TH_Main_Plan_ChildDlg.h"
#include "views/PlanDialogParts.h"
#include "views/PlanStore.h"
#include "views/PlanTexts.h"

namespace vth {

using namespace PlaneGraph;

namespace {

PlanAuditBy auditBy(Recorder& app) {
    return {app.UserLevel(), std::time(nullptr)};
}

}  // namespace

CVorn_TH_PlaneManageDlg::CVorn_TH_PlaneManageDlg(CVorn_TH_Main_Plan_ChildDlg& page,
                                                 QWidget* parent)
    : QDialog(parent), m_page(page) {
    setObjectName(QStringLiteral("CVorn_TH_PlaneManageDlg"));
    setWindowTitle(QStringLiteral("平面图管理"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("editName"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("editPath"));
    m_path->setReadOnly(true);
    m_browse = MakeButton(this, "btnBrowse", "...");
    m_new = MakeButton(this, "btnNew", "新建");
    m_confirm = MakeButton(this, "btnConfirmEdit", "确认修改");
    m_cancelEdit = MakeButton(this, "btnCancelEdit", "取消修改");
    m_list = MakeReportList(this, "listPlans",
                            {{"ID", 30}, {"平面图名称", 80}, {"平面图位置", 180}});
    m_list->setMinimumWidth(30 + 80 + 180 + 4);
    m_edit = MakeButton(this, "btnEdit", "修改");
    m_delete = MakeButton(this, "btnDelete", "删除");
    m_clear = MakeButton(this, "btnClear", "清空");
    QPushButton* ok = MakeButton(this, "btnOk", "确定");
    ok->setDefault(true);
    QPushButton* cancel = MakeButton(this, "btnCancel", "取消");

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("平面图名称:"), this), 0, 0);
    form->addWidget(m_name, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("平面图位置:"), this), 1, 0);
    form->addWidget(m_path, 1, 1);
    form->addWidget(m_browse, 1, 2);
    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(m_new);
    editButtons->addWidget(m_confirm);
    editButtons->addWidget(m_cancelEdit);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_edit);
    listButtons->addWidget(m_delete);
    listButtons->addWidget(m_clear);
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch();
    closeButtons->addWidget(ok);
    closeButtons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(editButtons);
    layout->addWidget(m_list);
    layout->addLayout(listButtons);
    layout->addLayout(closeButtons);

    connect(m_browse, &QPushButton::clicked, this, &CVorn_TH_PlaneManageDlg::OnBrowse);
    connect(m_new, &QPushButton::clicked, this, &CVorn_TH_PlaneManageDlg::OnNew);
    connect(m_confirm, &QPushButton::clicked, this, &CVorn_TH_PlaneManageDlg::OnConfirmEdit);
    connect(m_cancelEdit, &QPushButton::clicked, this, &CVorn_TH_PlaneManageDlg::OnCancelEdit);
    connect(m_edit, &QPushButton::clicked, this, &CVorn_TH_PlaneManageDlg::OnEdit);
    connect(m_delete, &QPushButton::clicked, this, &CVorn_TH_PlaneManageDlg::OnDelete);
    connect(m_clear, &QPushButton::clicked, this, &CVorn_TH_PlaneManageDlg::OnClear);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { m_selected = row; });

    fillList();
    setEditing(false);
}

void CVorn_TH_PlaneManageDlg::fillList() {
    const CPlaneGraphControl& view = *m_page.planView();
    std::vector<QStringList> rows;
    for (const PlanRow& p : view.planSlots().Rows())
        rows.push_back({QString::number(p.id), QString::fromStdString(p.name),
                        QString::fromStdString(p.path)});
    FillReportList(m_list, rows);
    m_selected = -1;
}

void CVorn_TH_PlaneManageDlg::setEditing(bool editing) {
    for (QWidget* w : {static_cast<QWidget*>(m_new), static_cast<QWidget*>(m_list),
                       static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_delete),
                       static_cast<QWidget*>(m_clear)})
        w->setEnabled(!editing);
    m_confirm->setEnabled(editing);
    m_cancelEdit->setEnabled(editing);
}

void CVorn_TH_PlaneManageDlg::showDbFailure(bool noConnection, const char* noConnectionText,
                                            const char* failedText) {
    m_page.app().notifier().showMessage(noConnection ? noConnectionText : failedText);
}

void CVorn_TH_PlaneManageDlg::OnBrowse() {
    const QString before = QDir::currentPath();
    QFileDialog chooser(this, QString::fromUtf8(kChoosePictureTitle), before,
                        QString::fromUtf8(kPictureFilter));
    chooser.setObjectName(QStringLiteral("planFileDialog"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    const bool chosen = chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty();
    QDir::setCurrent(before);
    if (chosen)
        m_path->setText(chooser.selectedFiles().constFirst());
}

void CVorn_TH_PlaneManageDlg::OnNew() {
    const std::string name = m_name->text().toStdString();
    const std::string path = m_path->text().toStdString();
    Notifier& notifier = m_page.app().notifier();
    if (name.empty() || path.empty()) {
        notifier.showMessage(kPlanInfoIncompleteText);
        return;
    }
    CPlaneGraphControl& view = *m_page.planView();
    const int n = view.PlanCount() + 1;
    if (n > kMaxPlans) {
        notifier.showMessage(kPlansFullText);
        return;
    }
    // In the view only once it is stored, so plan numbers never run ahead of the table.
    const PlanDbOutcome stored = InsertPlan({n, name, path}, auditBy(m_page.app()));
    if (stored != PlanDbOutcome::Done) {
        showDbFailure(stored == PlanDbOutcome::NoConnection, kInsertPlanNoConnectionText,
                      kInsertPlanFailedText);
        return;
    }
    view.AppendPlan(n, name, path);
    view.SetPlanCount(n);
    fillList();
    m_name->clear();
    m_path->clear();
}

void CVorn_TH_PlaneManageDlg::OnEdit() {
    if (m_selected < 0) {
        m_page.app().notifier().showMessage(kNoPlanSelectedText);
        return;
    }
    const CPlaneGraphControl& view = *m_page.planView();
    m_name->setText(QString::fromStdString(view.PlanName(m_selected)));
    m_path->setText(QString::fromStdString(view.PlanFilePath(m_selected)));
    setEditing(true);
}

void CVorn_TH_PlaneManageDlg::OnConfirmEdit() {
    const std::string name = m_name->text().toStdString();
    const std::string path = m_path->text().toStdString();
    if (name.empty() || path.empty()) {
        m_page.app().notifier().showMessage(kPlanInfoIncompleteText);
        return;
    }
    CPlaneGraphControl& view = *m_page.planView();
    const int slot = m_selected;
    const PlanRow before{slot + 1, view.PlanName(slot), view.PlanFilePath(slot)};
    const PlanDbOutcome stored = UpdatePlan(before, {slot + 1, name, path}, auditBy(m_page.app()));
    if (stored == PlanDbOutcome::Done) {
        view.UpdatePlan(slot, name, path);
        view.update();
    } else {
        showDbFailure(stored == PlanDbOutcome::NoConnection, kUpdatePlanNoConnectionText,
                      kUpdatePlanFailedText);
    }
    OnCancelEdit();
}

void CVorn_TH_PlaneManageDlg::OnCancelEdit() {
    m_name->clear();
    m_path->clear();
    fillList();
    setEditing(false);
}

void CVorn_TH_PlaneManageDlg::OnDelete() {
    Notifier& notifier = m_page.app().notifier();
    if (m_selected < 0) {
        notifier.showMessage(kNoPlanSelectedText);
        return;
    }
    if (!notifier.askYesNo(kDeleteQuestion, kNoticeCaption))
        return;
    CPlaneGraphControl& view = *m_page.planView();
    const int slot = m_selected;
    // The view follows only a delete the database made whole.
    const PlanDbOutcome stored = DeletePlan(view.planSlots().Rows(), slot, auditBy(m_page.app()));
    if (stored != PlanDbOutcome::Done) {
        showDbFailure(stored == PlanDbOutcome::NoConnection, kDeletePlanNoConnectionText,
                      kDeletePlanFailedText);
        return;
    }
    view.RemovePlan(slot);
    fillList();
    m_page.LoadPlacements();
}

void CVorn_TH_PlaneManageDlg::OnClear() {
    Notifier& notifier = m_page.app().notifier();
    if (!notifier.askYesNo(kClearPlansQuestion, kNoticeCaption))
        return;
    const PlanDbOutcome stored = DeleteAllPlans(auditBy(m_page.app()));
    if (stored != PlanDbOutcome::Done) {
        showDbFailure(stored == PlanDbOutcome::NoConnection, kDeletePlanNoConnectionText,
                      kDeletePlanFailedText);
        return;
    }
    m_page.planView()->ClearPlans();
    fillList();
}

void CVorn_TH_PlaneManageDlg::done(int result) {
    CPlaneGraphControl& view = *m_page.planView();
    view.ShowPlan(PlanAfterManage(result == QDialog::Accepted, view.PlanCount(), view.CurrentPlan()));
    QDialog::done(result);
}

}  // namespace vth
