#include "records/RecordQueryPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "records/BackupRestoreRun.h"
#include "records/DateTimePickers.h"
#include "records/RecordChanges.h"
#include "records/RecordPanelParts.h"

namespace vth {

namespace {
const QColor kPanelColour(229, 229, 229);
const QColor kFrameColour(51, 110, 143);
}  // namespace

RecordQueryPanel::RecordQueryPanel(Recorder& app, const Controls& controls, QWidget* parent)
    : QWidget(parent),
      m_app(app),
      m_singleMode(controls.singleMode),
      m_severalMode(controls.severalMode) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QDateTime now = QDateTime::currentDateTime();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 28, 24, 28);
    m_modes = new QButtonGroup(this);
    for (std::size_t m = 0; m < controls.modeTexts.size(); ++m) {
        auto* radio = new QRadioButton(QString::fromUtf8(controls.modeTexts[m]), this);
        radio->setObjectName(QString::fromUtf8(controls.modeNames[m]));
        m_modes->addButton(radio, static_cast<int>(m));
        layout->addWidget(radio);
    }
    m_modes->button(controls.initialMode)->setChecked(true);

    m_allTime = new QCheckBox(QString::fromUtf8(controls.allTimeText), this);
    m_allTime->setObjectName(QStringLiteral("checkAllTime"));
    layout->addWidget(m_allTime);

    m_startDate = MakeDatePicker(this, "dateStart", now);
    m_startTime = MakeTimePicker(this, "timeStart", now);
    m_endDate = MakeDatePicker(this, "dateEnd", now);
    m_endTime = MakeTimePicker(this, "timeEnd", now);
    auto* times = new QGridLayout;
    times->addWidget(new QLabel(QStringLiteral("开始时间"), this), 0, 0, 1, 2);
    times->addWidget(m_startDate, 1, 0);
    times->addWidget(m_startTime, 1, 1);
    times->addWidget(new QLabel(QStringLiteral("结束时间"), this), 2, 0, 1, 2);
    times->addWidget(m_endDate, 3, 0);
    times->addWidget(m_endTime, 3, 1);
    layout->addLayout(times);

    m_single = new QComboBox(this);
    m_single->setObjectName(QStringLiteral("comboPoint"));
    layout->addWidget(m_single);
    m_several = MakePointCheckList(this, "listPoints", controls.listHeaders, controls.listWidths);
    layout->addWidget(m_several, 1);

    m_selectAll = MakePanelButton(this, "btnSelectAll", QStringLiteral("选择所有节点"));
    m_clearAll = MakePanelButton(this, "btnClearAll", QStringLiteral("取消所有节点"));
    auto* selects = new QHBoxLayout;
    selects->addWidget(m_selectAll);
    selects->addWidget(m_clearAll);
    layout->addLayout(selects);

    m_query = MakePanelButton(this, "btnQuery", QStringLiteral("查询"));
    m_export = MakePanelButton(this, "btnExport", QStringLiteral("导出历史数据"));
    m_print = MakePanelButton(this, "btnPrint", QStringLiteral("打印历史数据"));
    m_restore = MakePanelButton(this, "btnRestore", QStringLiteral("导入历史数据"));
    for (QPushButton* b : {m_query, m_export, m_print, m_restore}) layout->addWidget(b);

    connect(m_modes, &QButtonGroup::idClicked, this, [this] { OnModeChanged(); });
    connect(m_allTime, &QCheckBox::toggled, this, [this] { OnAllTimeToggled(); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(m_clearAll, &QPushButton::clicked, this, [this] { OnClearAll(); });
    connect(m_query, &QPushButton::clicked, this, [this] { OnQuery(); });
    // The list they work on is the page's; the page hands them over.
    connect(m_export, &QPushButton::clicked, this, &RecordQueryPanel::exportRequested);
    connect(m_print, &QPushButton::clicked, this, &RecordQueryPanel::printRequested);
    connect(m_restore, &QPushButton::clicked, this, [this] { OnRestore(); });

    OnModeChanged();
    OnAllTimeToggled();
}

int RecordQueryPanel::mode() const {
    return m_modes->checkedId();
}

QueryPanelInput RecordQueryPanel::input() const {
    QueryPanelInput in;
    in.mode = mode();
    in.allTime = m_allTime->isChecked();
    in.start = PickedSaveTime(m_startDate, m_startTime);
    in.end = PickedSaveTime(m_endDate, m_endTime);
    in.singleEntry = m_single->currentIndex();
    in.checked = CheckedRows(m_several);
    in.currentPointId = m_app.points().current().Id;
    return in;
}

void RecordQueryPanel::OnModeChanged() {
    const int m = mode();
    m_single->setEnabled(m == m_singleMode);
    m_several->setEnabled(m == m_severalMode);
    m_selectAll->setEnabled(m == m_severalMode);
    m_clearAll->setEnabled(m == m_severalMode);
}

void RecordQueryPanel::OnAllTimeToggled() {
    const bool pick = !m_allTime->isChecked();
    m_startDate->setEnabled(pick);
    m_startTime->setEnabled(pick);
    m_endDate->setEnabled(pick);
    m_endTime->setEnabled(pick);
}

void RecordQueryPanel::OnSelectAll() {
    SetAllChecked(m_several, true);
}

void RecordQueryPanel::OnClearAll() {
    SetAllChecked(m_several, false);
}

void RecordQueryPanel::OnQuery() {
    const QueryPanelCheck c = check(input());
    if (!c.request) {
        m_app.notifier().showMessage(c.message, c.caption);
        return;
    }
    emit queryRequested(*c.request);
}

void RecordQueryPanel::paintEvent(QPaintEvent*) {
    // Drawn off-screen first, then copied in one piece.
    QPixmap buffer(size());
    buffer.fill(Qt::white);
    {
        QPainter p(&buffer);
        p.setRenderHint(QPainter::Antialiasing);
        const int w = width();
        const int h = height();
        const QRect r(QPoint(w * 1 / 100, h * 3 / 100), QPoint(w * 94 / 100, h * 98 / 100));
        p.setPen(QPen(kFrameColour, 2));
        p.setBrush(kPanelColour);
        p.drawRoundedRect(r, 4, 3);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

void RecordQueryPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bTracking) {
        m_bTracking = true;
        OnMouseHover();
    }
    QWidget::mouseMoveEvent(event);
}

void RecordQueryPanel::enterEvent(QEnterEvent* event) {
    m_bTracking = true;
    OnMouseHover();
    QWidget::enterEvent(event);
}

void RecordQueryPanel::leaveEvent(QEvent* event) {
    OnMouseLeave();
    QWidget::leaveEvent(event);
}

void RecordQueryPanel::OnMouseHover() {
    if (m_bExpanded)
        return;
    emit slideOutRequested();
    m_bExpanded = true;
    refreshForUser();
    const PanelTimes t = presetTimes(std::time(nullptr));
    SetPickers(m_startDate, m_startTime, m_endDate, m_endTime, t);
}

void RecordQueryPanel::OnMouseLeave() {
    m_bTracking = false;
    // A popup of a selector or picker, or a child under the pointer, keeps it out.
    if (QApplication::activePopupWidget())
        return;
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (under && (under == this || isAncestorOf(under)))
        return;
    if (!m_bExpanded)
        return;
    emit slideInRequested();
    m_bExpanded = false;
}

void RecordQueryPanel::OnRestore() {
    if (m_app.UserLevel() != 2)
        return;
    RunRestoreFromBackup(this, m_app, table());
}

void RecordQueryPanel::setQueryEnabled(bool enabled) {
    m_query->setEnabled(enabled);
}

void RecordQueryPanel::refreshForUser() {
    m_restore->setVisible(m_app.UserLevel() == 2);
}

void RecordQueryPanel::showEvent(QShowEvent* event) {
    if (!m_filled) {
        m_filled = true;
        fillSelectors();
    }
    refreshForUser();
    QWidget::showEvent(event);
}

}  // namespace vth
