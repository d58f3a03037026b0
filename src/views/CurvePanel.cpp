#include "views/CurvePanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/Notifier.h"
#include "views/CurvePageLayout.h"
#include "views/CurveTexts.h"
#include "views/curve/CPlot.h"

namespace vth {

namespace {

QLineEdit* limitEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,6}(\\.[0-9]{0,3})?")), e));
    e->setFixedWidth(70);
    return e;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* text) {
    auto* c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setChecked(true);
    return c;
}

QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

}  // namespace

CurvePanel::CurvePanel(Notifier& notifier, bool limitsSetHome, QWidget* parent)
    : QWidget(parent),
      m_notifier(notifier),
      m_limitsSetHome(limitsSetHome),
      m_content(new QWidget(this)),
      m_layout(new QVBoxLayout(m_content)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_layout->setContentsMargins(16, 30, 26, 30);
    m_content->setGeometry(0, 0, kContentWidth, height());
}

QLabel* CurvePanel::caption(const char* text) {
    return new QLabel(QString::fromUtf8(text), m_content);
}

void CurvePanel::addLineSwitches() {
    m_layout->addWidget(caption("曲线控制"));
    m_checkTemp = checkBox(m_content, "checkTemp", "温度");
    m_checkHum = checkBox(m_content, "checkHum", "湿度");
    m_checkAutoScale = checkBox(m_content, "checkAutoScale", "自适应坐标");
    auto* row = new QHBoxLayout;
    row->addWidget(m_checkTemp);
    row->addWidget(m_checkHum);
    row->addWidget(m_checkAutoScale);
    m_layout->addLayout(row);
    connect(m_checkTemp, &QCheckBox::clicked, this, [this] { OnShowTemp(); });
    connect(m_checkHum, &QCheckBox::clicked, this, [this] { OnShowHum(); });
    connect(m_checkAutoScale, &QCheckBox::clicked, this, [this] { OnAutoScale(); });
}

void CurvePanel::addAxisLimits() {
    m_layout->addWidget(caption("坐标轴设置"));
    m_editTempMin = limitEdit(m_content, "editTempMin");
    m_editTempMax = limitEdit(m_content, "editTempMax");
    m_editHumMin = limitEdit(m_content, "editHumMin");
    m_editHumMax = limitEdit(m_content, "editHumMax");
    auto* grid = new QGridLayout;
    grid->addWidget(caption("温度坐标轴:"), 0, 0, 1, 3);
    grid->addWidget(m_editTempMin, 1, 0);
    grid->addWidget(caption("～"), 1, 1);
    grid->addWidget(m_editTempMax, 1, 2);
    grid->addWidget(caption("湿度坐标轴:"), 2, 0, 1, 3);
    grid->addWidget(m_editHumMin, 3, 0);
    grid->addWidget(caption("～"), 3, 1);
    grid->addWidget(m_editHumMax, 3, 2);
    m_layout->addLayout(grid);
    for (QLineEdit* e : {m_editTempMin, m_editTempMax})
        connect(e, &QLineEdit::editingFinished, this, [this] { OnAxisLimit(true); });
    for (QLineEdit* e : {m_editHumMin, m_editHumMax})
        connect(e, &QLineEdit::editingFinished, this, [this] { OnAxisLimit(false); });
    showFields();
    enableLimitEdits();
}

void CurvePanel::addStatistics(bool withCurrent) {
    m_layout->addWidget(caption("数据统计"));
    auto* grid = new QGridLayout;
    int row = 0;
    if (withCurrent) {
        m_labelCurrent = valueLabel(m_content, "labelCurrent");
        grid->addWidget(caption("温湿度当前值:"), row++, 0);
        grid->addWidget(m_labelCurrent, row++, 0);
    }
    m_labelMin = valueLabel(m_content, "labelMin");
    m_labelMax = valueLabel(m_content, "labelMax");
    m_labelAvg = valueLabel(m_content, "labelAvg");
    grid->addWidget(caption("时间段最小值:"), row++, 0);
    grid->addWidget(m_labelMin, row++, 0);
    grid->addWidget(caption("时间段最大值:"), row++, 0);
    grid->addWidget(m_labelMax, row++, 0);
    grid->addWidget(caption("时间段平均值:"), row++, 0);
    grid->addWidget(m_labelAvg, row++, 0);
    m_layout->addLayout(grid);
}

void CurvePanel::showStatistics(const QString& min, const QString& max, const QString& avg) {
    m_labelMin->setText(min);
    m_labelMax->setText(max);
    m_labelAvg->setText(avg);
}

bool CurvePanel::readControls() {
    float v[4];
    QLineEdit* edits[4] = {m_editTempMin, m_editTempMax, m_editHumMin, m_editHumMax};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = edits[i]->text().toFloat(&ok);
        if (!ok)
            return false;
    }
    m_fTempMin = v[0];
    m_fTempMax = v[1];
    m_fHumMin = v[2];
    m_fHumMax = v[3];
    m_bShowTemp = m_checkTemp->isChecked();
    m_bShowHum = m_checkHum->isChecked();
    m_bAutoScale = m_checkAutoScale->isChecked();
    return true;
}

void CurvePanel::showFields() {
    m_editTempMin->setText(QString::number(m_fTempMin));
    m_editTempMax->setText(QString::number(m_fTempMax));
    m_editHumMin->setText(QString::number(m_fHumMin));
    m_editHumMax->setText(QString::number(m_fHumMax));
    m_checkTemp->setChecked(m_bShowTemp);
    m_checkHum->setChecked(m_bShowHum);
    m_checkAutoScale->setChecked(m_bAutoScale);
}

void CurvePanel::enableLimitEdits() {
    for (QLineEdit* e : {m_editTempMin, m_editTempMax, m_editHumMin, m_editHumMax})
        e->setEnabled(!m_bAutoScale);
}

void CurvePanel::setAxisRange(bool temperature) {
    RealtimeCurve::CAxis& axis = temperature ? m_plot->LeftAxis() : m_plot->RightAxis();
    const double lo = temperature ? m_fTempMin : m_fHumMin;
    const double hi = temperature ? m_fTempMax : m_fHumMax;
    if (m_limitsSetHome)
        axis.SetRangeAndHome(lo, hi);
    else
        axis.SetRange(lo, hi);
}

void CurvePanel::OnShowTemp() {
    readControls();
    m_bShowTemp = m_checkTemp->isChecked();
    m_plot->Series(0)->SetVisible(m_bShowTemp);
    m_plot->update();
}

void CurvePanel::OnShowHum() {
    readControls();
    m_bShowHum = m_checkHum->isChecked();
    m_plot->Series(1)->SetVisible(m_bShowHum);
    m_plot->update();
}

void CurvePanel::OnAutoScale() {
    readControls();
    m_bAutoScale = m_checkAutoScale->isChecked();
    m_plot->SetAutoScale(m_bAutoScale);
    if (!m_bAutoScale) {
        setAxisRange(true);
        setAxisRange(false);
    }
    enableLimitEdits();
    m_plot->update();
}

void CurvePanel::OnAxisLimit(bool temperature) {
    if (!readControls())
        return;
    const bool valid = temperature ? AxisLimitsValid(m_fTempMin, m_fTempMax)
                                   : AxisLimitsValid(m_fHumMin, m_fHumMax);
    if (!valid) {
        m_notifier.showMessage(kAxisRangeErrorText);
        return;
    }
    setAxisRange(temperature);
    m_plot->update();
}

void CurvePanel::OnMouseHover() {
    if (m_bExpanded)
        return;
    emit slideOutRequested();
    m_bExpanded = true;
    onSlidOut();
}

void CurvePanel::OnMouseLeave(const QWidget* under) {
    m_bTracking = false;
    // A selector's list or a picker's calendar is open: the pointer is still at work here.
    if (QApplication::activePopupWidget())
        return;
    if (under && (under == this || isAncestorOf(under)))
        return;
    if (!m_bExpanded)
        return;
    emit slideInRequested();
    m_bExpanded = false;
}

void CurvePanel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bTracking) {
        m_bTracking = true;
        OnMouseHover();
    }
    QWidget::mouseMoveEvent(event);
}

void CurvePanel::enterEvent(QEnterEvent* event) {
    m_bTracking = true;
    OnMouseHover();
    QWidget::enterEvent(event);
}

void CurvePanel::leaveEvent(QEvent* event) {
    OnMouseLeave(QApplication::widgetAt(QCursor::pos()));
    QWidget::leaveEvent(event);
}

void CurvePanel::resizeEvent(QResizeEvent* event) {
    m_content->resize(kContentWidth, height());
    QWidget::resizeEvent(event);
}

void CurvePanel::paintEvent(QPaintEvent*) {
    QPixmap buffer(size());
    buffer.fill(Qt::white);
    {
        QPainter p(&buffer);
        p.setRenderHint(QPainter::Antialiasing);
        const RealtimeCurve::PlotRect r = CurvePanelFrame(width(), height());
        p.setPen(QPen(m_crBorder, 2));
        p.setBrush(m_crBack);
        p.drawRoundedRect(QRect(QPoint(r.left, r.top), QSize(r.width(), r.height())), 4, 3);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

}  // namespace vth
