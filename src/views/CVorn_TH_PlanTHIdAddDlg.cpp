#include "views/CVorn_TH_PlanTHIdAddDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "link/Recorder.h"
#include "views/CPlaneGraphControl.h"
#include "views/CVorn_TH_Main_Plan_ChildDlg.h"
#include "views/PlanDialogParts.h"
#include "views/PlanStore.h"
#include "views/PlanTexts.h"

namespace vth {

using namespace PlaneGraph;

CVorn_TH_PlanTHIdAddDlg::CVorn_TH_PlanTHIdAddDlg(CVorn_TH_Main_Plan_ChildDlg& page,
                                                 QWidget* parent)
    : QDialog(parent), m_page(page) {
    setObjectName(QStringLiteral("CVorn_TH_PlanTHIdAddDlg"));
    setWindowTitle(QStringLiteral("添加监测点"));

    m_points = new QComboBox(this);
    m_points->setObjectName(QStringLiteral("comboPoint"));
    Recorder& app = page.app();
    const int count = std::min<int>(app.settings().PointCount, kMaxPoints);
    for (int i = 0; i < count; ++i)
        m_points->addItem(QString::fromStdString(app.points()[static_cast<std::size_t>(i)].Name));
    m_points->setCurrentIndex(count > 0 ? 0 : -1);
    auto* label = new QLabel(QStringLiteral("请选择监测点"), this);
    label->setBuddy(m_points);

    QPushButton* ok = MakeButton(this, "btnOk", "确定");
    ok->setDefault(true);
    QPushButton* cancel = MakeButton(this, "btnCancel", "取消");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_points);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CVorn_TH_PlanTHIdAddDlg::accept() {
    const std::string name = m_points->currentText().toStdString();
    const ViewPoint at = m_page.menuPoint();
    CPlaneGraphControl& view = *m_page.planView();
    const int plan = view.CurrentPlan();
    // Nothing is placed on the view's very edge, nor while no plan is shown (it would
    // take the point off the plan it is on).
    if (!name.empty() && plan != 0 && CanPlaceAt(at)) {
        const PlanDbOutcome stored =
            PlacePointsByName(name, plan, at.x, at.y, {m_page.app().UserLevel(), std::time(nullptr)});
        if (stored != PlanDbOutcome::Done)
            m_page.app().notifier().showMessage(stored == PlanDbOutcome::NoConnection
                                                    ? kEditPointNoConnectionText
                                                    : kEditPointFailedText);
    }
    m_page.LoadPlacements();
    view.update();
    QDialog::accept();
}

}  // namespace vth
