#include "settings/CVorn_TH_AlarmSet_Prop1.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "link/Recorder.h"
#include "settings/AlarmValueHeaderView.h"
#include "settings/NodeLimitsSync.h"
#include "widgets/CEditListCtrl.h"

namespace vth {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QLineEdit* addLimitRow(QGridLayout* grid, QWidget* owner, const char* label, const char* unit,
                       const char* name, const std::string& text) {
    const int row = grid->rowCount();
    auto* edit = new QLineEdit(q(text), owner);
    edit->setObjectName(name);
    auto* caption = new QLabel(QString::fromUtf8(label), owner);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(unit), owner), row, 2);
    return edit;
}

QPushButton* button(QWidget* owner, const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(text), owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

constexpr const char* kHeaders[kAlarmListColumns] = {"ID",       "测点名称", "温度上限",
                                                     "温度下限", "湿度上限", "湿度下限"};
constexpr int kWidths[kAlarmListColumns] = {30, 70, 60, 60, 60, 60};

}  // namespace

CVorn_TH_AlarmSet_Prop1::CVorn_TH_AlarmSet_Prop1(Recorder& app, QWidget* parent)
    : QWidget(parent), m_app(app) {
    setObjectName(QStringLiteral("CVorn_TH_AlarmSet_Prop1"));
    const UnifiedLimitsTexts t = FormatUnifiedLimits(UnifiedLimitsOf(app.settings()));

    auto* unified = new QGroupBox(QStringLiteral("统一报警值"), this);
    auto* grid = new QGridLayout(unified);
    m_tempUp = addLimitRow(grid, unified, "温度上限：", "℃", "edit1061", t.tempUp);
    m_tempLow = addLimitRow(grid, unified, "温度下限：", "℃", "edit1062", t.tempLow);
    m_rhUp = addLimitRow(grid, unified, "湿度上限：", "%RH", "edit1063", t.rhUp);
    m_rhLow = addLimitRow(grid, unified, "湿度下限：", "%RH", "edit1064", t.rhLow);

    auto* unify = button(this, "统一报警值", "btn1065");
    auto* sync = button(this, "同步到设备", "btn1066");
    // Does nothing: the link reads the node's limits after every identification already.
    auto* read = button(this, "读取设备值", "btn1024");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(unify);
    buttons->addWidget(sync);
    buttons->addWidget(read);
    buttons->addStretch();

    m_model = new QStandardItemModel(1, kAlarmListColumns, this);
    for (int c = 0; c < kAlarmListColumns; ++c)
        m_model->setHorizontalHeaderItem(c, new QStandardItem(QString::fromUtf8(kHeaders[c])));
    const AlarmListRow row = AlarmListRowOf(app.points().current());
    for (int c = 0; c < kAlarmListColumns; ++c)
        m_model->setItem(0, c, new QStandardItem(q(row[static_cast<std::size_t>(c)])));

    m_list = new CEditListCtrl(this);
    m_list->setObjectName(QStringLiteral("list1022"));
    m_list->setHorizontalHeader(new AlarmValueHeaderView(m_list));
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < kAlarmListColumns; ++c) m_list->setColumnWidth(c, kWidths[c]);
    m_list->setEditingEnabled(true);
    m_list->setCheckCall(
        [this](int r, int c, const QString& text) { return checkCell(r, c, text); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(unified);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("报警值列表"), this));
    layout->addWidget(m_list, 1);

    connect(unify, &QPushButton::clicked, this, &CVorn_TH_AlarmSet_Prop1::onUnify);
    connect(sync, &QPushButton::clicked, this, &CVorn_TH_AlarmSet_Prop1::onSync);
}

UnifiedLimitsTexts CVorn_TH_AlarmSet_Prop1::texts() const {
    return {m_tempUp->text().toStdString(), m_tempLow->text().toStdString(),
            m_rhUp->text().toStdString(), m_rhLow->text().toStdString()};
}

AlarmListRow CVorn_TH_AlarmSet_Prop1::listRow() const {
    AlarmListRow row;
    for (int c = 0; c < kAlarmListColumns; ++c)
        row[static_cast<std::size_t>(c)] = m_model->item(0, c)->text().toStdString();
    return row;
}

QLineEdit* CVorn_TH_AlarmSet_Prop1::edit(AlarmSheetField field) const {
    switch (field) {
        case AlarmSheetField::TempUp:
            return m_tempUp;
        case AlarmSheetField::TempLow:
            return m_tempLow;
        case AlarmSheetField::RHUp:
            return m_rhUp;
        case AlarmSheetField::RHLow:
            return m_rhLow;
        default:
            return nullptr;
    }
}

void CVorn_TH_AlarmSet_Prop1::focusField(AlarmSheetField field) {
    if (QLineEdit* e = edit(field)) {
        e->setFocus();
        e->selectAll();
    }
}

void CVorn_TH_AlarmSet_Prop1::onUnify() {
    const UnifiedLimitsParse parsed = ParseUnifiedLimits(texts());
    if (!parsed.ok()) {
        m_app.notifier().showMessage(parsed.message);
        focusField(parsed.badField);
        return;
    }
    // Kept even when refused below: the next save of this page stores them.
    SetUnifiedLimits(m_app.settings(), parsed.values);
    const UnifiedLimitsParse checked = CheckUnifiedLimits(parsed.values);
    if (!checked.ok()) {
        m_app.notifier().showMessage(checked.message);
        focusField(checked.badField);
        return;
    }
    AlarmListRow row = listRow();
    PutUnifiedLimits(row, parsed.values);
    for (int c = kListTempUp; c <= kListRHLow; ++c)
        m_model->item(0, c)->setText(q(row[static_cast<std::size_t>(c)]));
    onSync();
}

void CVorn_TH_AlarmSet_Prop1::onSync() {
    SyncLimitsToNode(m_app, listRow());
}

int CVorn_TH_AlarmSet_Prop1::checkCell(int, int column, const QString& text) {
    const std::string message = CheckAlarmListCell(column, text.toStdString());
    if (message.empty())
        return 1;
    m_app.notifier().showMessage(message);
    return 0;
}

}  // namespace vth
