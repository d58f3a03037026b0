#include "views/CVorn_TH_PlanTHIdManageDlg.h"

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
#include "views/PlacementEdits.h"
#include "views/PlanDialogParts.h"
#include "views/PlanStore.h"
#include "views/PlanTexts.h"

namespace vth {

using namespace PlaneGraph;

namespace {

PlanAuditBy auditBy(Recorder& app) {
    return {app.UserLevel(), std::time(nullptr)};
}

QLineEdit* makeEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    return e;
}

}  // namespace

CVorn_TH_PlanTHIdManageDlg::CVorn_TH_PlanTHIdManageDlg(CVorn_TH_Main_Plan_ChildDlg& page,
                                                       QWidget* parent)
    : QDialog(parent), m_page(page) {
    setObjectName(QStringLiteral("CVorn_TH_PlanTHIdManageDlg"));
    setWindowTitle(QStringLiteral("平面图监测点管理"));

    m_list = MakeReportList(this, "listPoints",
                            {{"ID", 25},
                             {"监测点名称", 75},
                             {"所在平面图", 75},
                             {"水平位置", 60},
                             {"垂直位置", 60}});
    m_list->setMinimumWidth(25 + 75 + 75 + 60 + 60 + 4);
    m_delete = MakeButton(this, "btnDelete", "删除");
    m_clear = MakeButton(this, "btnClear", "清空");
    m_edit = MakeButton(this, "btnEdit", "修改");
    m_name = makeEdit(this, "editName");
    m_name->setReadOnly(true);
    m_plan = makeEdit(this, "editPlan");
    m_x = makeEdit(this, "editX");
    m_y = makeEdit(this, "editY");
    m_confirm = MakeButton(this, "btnConfirmEdit", "确认修改");
    m_cancelEdit = MakeButton(this, "btnCancelEdit", "取消修改");
    QPushButton* ok = MakeButton(this, "btnOk", "确定");
    ok->setDefault(true);
    QPushButton* cancel = MakeButton(this, "btnCancel", "取消");

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_delete);
    listButtons->addWidget(m_clear);
    listButtons->addWidget(m_edit);
    auto* form = new QGridLayout;
    const struct {
        const char* label;
        QLineEdit* edit;
    } fields[] = {{"监测点名称:", m_name},
                  {"所在平面图:", m_plan},
                  {"水平位置:", m_x},
                  {"垂直位置:", m_y}};
    int row = 0;
    for (const auto& f : fields) {
        auto* label = new QLabel(QString::fromUtf8(f.label), this);
        label->setBuddy(f.edit);
        form->addWidget(label, row, 0);
        form->addWidget(f.edit, row, 1);
        ++row;
    }
    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(m_confirm);
    editButtons->addWidget(m_cancelEdit);
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch();
    closeButtons->addWidget(ok);
    closeButtons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(listButtons);
    layout->addLayout(form);
    layout->addLayout(editButtons);
    layout->addLayout(closeButtons);

    connect(m_delete, &QPushButton::clicked, this, &CVorn_TH_PlanTHIdManageDlg::OnDelete);
    connect(m_clear, &QPushButton::clicked, this, &CVorn_TH_PlanTHIdManageDlg::OnClear);
    connect(m_edit, &QPushButton::clicked, this, &CVorn_TH_PlanTHIdManageDlg::OnEdit);
    connect(m_confirm, &QPushButton::clicked, this, &CVorn_TH_PlanTHIdManageDlg::OnConfirmEdit);
    connect(m_cancelEdit, &QPushButton::clicked, this, &CVorn_TH_PlanTHIdManageDlg::OnCancelEdit);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTableWidget::currentCellChanged, this,
            [this](int r, int, int, int) { m_selected = r; });

    fillList();
    setEditing(false);
}

void CVorn_TH_PlanTHIdManageDlg::fillList() {
    const PlacementsRead read = ReadPlacedPoints();
    m_rows.clear();
    if (read.outcome == PlanDbOutcome::NoConnection)
        m_page.app().notifier().showMessage(kPointListNoConnectionText);
    else if (read.outcome == PlanDbOutcome::Failed)
        m_page.app().notifier().showMessage(kPointListFailedText);
    else
        m_rows = read.rows;
    std::vector<QStringList> rows;
    int running = 0;
    for (const PlacementRow& r : m_rows)
        rows.push_back({QString::number(++running), QString::fromStdString(r.name),
                        QString::number(r.plan), QString::number(r.x), QString::number(r.y)});
    FillReportList(m_list, rows);
    m_selected = -1;
}

void CVorn_TH_PlanTHIdManageDlg::setEditing(bool editing) {
    m_list->setEnabled(!editing);
    m_edit->setEnabled(!editing);
    m_confirm->setEnabled(editing);
    m_cancelEdit->setEnabled(editing);
}

void CVorn_TH_PlanTHIdManageDlg::reload() {
    m_page.LoadPlacements();
    fillList();
}

void CVorn_TH_PlanTHIdManageDlg::OnDelete() {
    Notifier& notifier = m_page.app().notifier();
    if (m_selected < 0 || m_selected >= static_cast<int>(m_rows.size())) {
        notifier.showMessage(kNoPointSelectedText);
        return;
    }
    if (!notifier.askYesNo(kDeleteQuestion, kNoticeCaption))
        return;
    const PlanDbOutcome stored =
        UnplacePointsByName(m_rows[static_cast<std::size_t>(m_selected)].name, auditBy(m_page.app()));
    if (stored != PlanDbOutcome::Done) {
        notifier.showMessage(stored == PlanDbOutcome::NoConnection ? kUnplaceNoConnectionText
                                                                   : kUnplaceFailedText);
        return;
    }
    reload();
}

void CVorn_TH_PlanTHIdManageDlg::OnClear() {
    Notifier& notifier = m_page.app().notifier();
    if (!notifier.askYesNo(kClearPointsQuestion, kNoticeCaption))
        return;
    const PlanDbOutcome stored = UnplaceAllPoints(auditBy(m_page.app()));
    if (stored != PlanDbOutcome::Done) {
        notifier.showMessage(stored == PlanDbOutcome::NoConnection ? kClearPointsNoConnectionText
                                                                   : kClearPointsFailedText);
        return;
    }
    reload();
}

void CVorn_TH_PlanTHIdManageDlg::OnEdit() {
    if (m_selected < 0 || m_selected >= static_cast<int>(m_rows.size())) {
        m_page.app().notifier().showMessage(kNoPointSelectedText);
        return;
    }
    const PlacementRow& r = m_rows[static_cast<std::size_t>(m_selected)];
    m_name->setText(QString::fromStdString(r.name));
    m_plan->setText(QString::number(r.plan));
    m_x->setText(QString::number(r.x));
    m_y->setText(QString::number(r.y));
    setEditing(true);
}

void CVorn_TH_PlanTHIdManageDlg::OnConfirmEdit() {
    Notifier& notifier = m_page.app().notifier();
    // Typed numbers are checked before anything is stored; a refusal keeps the edit open.
    const PlacementParse parsed = ParsePlacementEdits(
        {m_plan->text().toStdString(), m_x->text().toStdString(), m_y->text().toStdString()},
        m_page.planView()->PlanCount());
    if (!parsed.ok()) {
        notifier.showMessage(parsed.message);
        QLineEdit* bad = parsed.badField == PlacementField::Plan ? m_plan
                         : parsed.badField == PlacementField::X  ? m_x
                                                                 : m_y;
        bad->setFocus();
        bad->selectAll();
        return;
    }
    const PlanDbOutcome stored = PlacePointsByName(m_name->text().toStdString(), parsed.plan,
                                                   parsed.x, parsed.y, auditBy(m_page.app()));
    if (stored == PlanDbOutcome::Done)
        m_page.LoadPlacements();
    else
        notifier.showMessage(stored == PlanDbOutcome::NoConnection ? kEditPointNoConnectionText
                                                                   : kEditPointFailedText);
    fillList();
    OnCancelEdit();
}

void CVorn_TH_PlanTHIdManageDlg::OnCancelEdit() {
    for (QLineEdit* e : {m_name, m_plan, m_x, m_y}) e->clear();
    setEditing(false);
}

void CVorn_TH_PlanTHIdManageDlg::done(int result) {
    m_page.planView()->update();
    QDialog::done(result);
}

}  // namespace vth
