#include "records/CVorn_TH_DataAddDlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <ctime>

#include "link/Recorder.h"
#include "records/DateTimePickers.h"

namespace vth {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(q(text), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// A label, a field and its unit in one row of a grid.
void addRow(QGridLayout* grid, int row, int column, const char* label, QWidget* field,
            const char* unit) {
    grid->addWidget(new QLabel(q(label)), row, column);
    grid->addWidget(field, row, column + 1);
    if (unit)
        grid->addWidget(new QLabel(q(unit)), row, column + 2);
}

QWidget* pickerPair(QWidget* date, QWidget* time) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(date);
    row->addWidget(time);
    return box;
}

}  // namespace

CVorn_TH_DataAddDlg::CVorn_TH_DataAddDlg(Recorder& app, QWidget* parent)
    : QDialog(parent), m_app(app) {
    setObjectName("CVorn_TH_DataAddDlg");
    setWindowTitle(QStringLiteral("Dialog"));
    const QDateTime now = QDateTime::currentDateTime();

    m_point = new QComboBox(this);
    m_point->setObjectName("combo1157");
    // Long point names must not stretch the dialog past the screen.
    m_point->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_point->setMinimumContentsLength(16);
    m_point->addItem(q(kPointPromptText));
    for (int id = 1; id <= kEntryPointCount; ++id)
        m_point->addItem(
            QString::fromStdString(app.points()[static_cast<std::size_t>(id - 1)].Name));
    m_point->setCurrentIndex(0);
    auto* pointRow = new QHBoxLayout;
    pointRow->addWidget(new QLabel(QStringLiteral("监测点：")));
    pointRow->addWidget(m_point, 1);

    auto* single = new QGroupBox(QStringLiteral("添加单条数据"), this);
    single->setObjectName("groupSingle");
    m_date = MakeDatePicker(single, "date1172", now);
    m_time = MakeTimePicker(single, "time1173", now);
    m_temperature = makeEdit(single, "edit1007", QStringLiteral("0"));
    m_humidity = makeEdit(single, "edit1008", QStringLiteral("0"));
    m_addSingle = makeButton(single, "btn1024", "添加");
    auto* singleGrid = new QGridLayout(single);
    addRow(singleGrid, 0, 0, "时间：", pickerPair(m_date, m_time), nullptr);
    addRow(singleGrid, 1, 0, "温度：", m_temperature, "℃");
    addRow(singleGrid, 2, 0, "湿度：", m_humidity, "%");
    singleGrid->addWidget(m_addSingle, 3, 1, Qt::AlignRight);

    auto* series = new QGroupBox(QStringLiteral("添加连续数据"), this);
    series->setObjectName("groupSeries");
    m_startDate = MakeDatePicker(series, "date1174", now);
    m_startTime = MakeTimePicker(series, "time1175", now);
    m_endDate = MakeDatePicker(series, "date1176", now);
    m_endTime = MakeTimePicker(series, "time1177", now);
    m_interval = makeEdit(series, "edit1011", QString::number(kDefaultIntervalMinutes));
    m_baseTemperature = makeEdit(series, "edit1012", QStringLiteral("0"));
    m_baseHumidity = makeEdit(series, "edit1013", QStringLiteral("0"));
    m_tempVariation = makeEdit(series, "edit1014", QStringLiteral("0"));
    m_rhVariation = makeEdit(series, "edit1015", QStringLiteral("0"));
    m_addSeries = makeButton(series, "btn1025", "添加");
    auto* seriesGrid = new QGridLayout(series);
    addRow(seriesGrid, 0, 0, "开始时间：", pickerPair(m_startDate, m_startTime), nullptr);
    addRow(seriesGrid, 1, 0, "结束时间：", pickerPair(m_endDate, m_endTime), nullptr);
    addRow(seriesGrid, 2, 0, "数据间隔", m_interval, "分钟");
    addRow(seriesGrid, 3, 0, "温度：", m_baseTemperature, "℃");
    addRow(seriesGrid, 3, 3, "上下波动范围", m_tempVariation, "℃");
    addRow(seriesGrid, 4, 0, "湿度：", m_baseHumidity, "%");
    addRow(seriesGrid, 4, 3, "上下波动范围", m_rhVariation, "%");
    seriesGrid->addWidget(m_addSeries, 5, 4, Qt::AlignRight);

    auto* ok = makeButton(this, "btnOK", "确定");
    auto* cancel = makeButton(this, "btnCancel", "取消");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pointRow);
    layout->addWidget(single);
    layout->addWidget(series);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_addSingle, &QPushButton::clicked, this, &CVorn_TH_DataAddDlg::onAddSingle);
    connect(m_addSeries, &QPushButton::clicked, this, &CVorn_TH_DataAddDlg::onAddSeries);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

SingleEntryInput CVorn_TH_DataAddDlg::singleInput() const {
    SingleEntryInput in;
    in.pointEntry = m_point->currentIndex();
    in.time = PickedTime(m_date, m_time);
    in.temperature = m_temperature->text().toStdString();
    in.humidity = m_humidity->text().toStdString();
    return in;
}

SeriesEntryInput CVorn_TH_DataAddDlg::seriesInput() const {
    SeriesEntryInput in;
    in.pointEntry = m_point->currentIndex();
    in.start = PickedTime(m_startDate, m_startTime);
    in.end = PickedTime(m_endDate, m_endTime);
    in.interval = m_interval->text().toStdString();
    in.temperature = m_baseTemperature->text().toStdString();
    in.humidity = m_baseHumidity->text().toStdString();
    in.tempVariation = m_tempVariation->text().toStdString();
    in.rhVariation = m_rhVariation->text().toStdString();
    return in;
}

QWidget* CVorn_TH_DataAddDlg::fieldWidget(EntryField field) const {
    switch (field) {
        case EntryField::Point:
            return m_point;
        case EntryField::Time:
            return m_date;
        case EntryField::Temperature:
            return m_temperature;
        case EntryField::Humidity:
            return m_humidity;
        case EntryField::SeriesStart:
            return m_startDate;
        case EntryField::SeriesEnd:
            return m_endDate;
        case EntryField::Interval:
            return m_interval;
        case EntryField::BaseTemperature:
            return m_baseTemperature;
        case EntryField::BaseHumidity:
            return m_baseHumidity;
        case EntryField::TempVariation:
            return m_tempVariation;
        case EntryField::RHVariation:
            return m_rhVariation;
        case EntryField::None:
            break;
    }
    return nullptr;
}

void CVorn_TH_DataAddDlg::refuse(const std::string& message, EntryField field) {
    m_app.notifier().showMessage(message);
    if (QWidget* w = fieldWidget(field)) {
        w->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->selectAll();
    }
}

void CVorn_TH_DataAddDlg::onAddSingle() {
    const std::time_t now = std::time(nullptr);
    const EntryCheck<SingleEntry> parsed = ParseSingleEntry(singleInput(), now);
    if (!parsed.ok())
        return refuse(parsed.message, parsed.badField);
    AddResult r = AddSingleSample(m_app, parsed.values, now);
    m_added.insert(m_added.end(), r.samples.begin(), r.samples.end());
}

void CVorn_TH_DataAddDlg::onAddSeries() {
    const std::time_t now = std::time(nullptr);
    const EntryCheck<SeriesEntry> parsed = ParseSeriesEntry(seriesInput(), now);
    if (!parsed.ok())
        return refuse(parsed.message, parsed.badField);
    AddResult r =
        AddSampleSeries(m_app, parsed.values, SeededRandom(static_cast<uint32_t>(now)), now);
    m_added.insert(m_added.end(), std::make_move_iterator(r.samples.begin()),
                   std::make_move_iterator(r.samples.end()));
}

}  // namespace vth
