#include "settings/CVorn_TH_AlarmSet_Prop2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "alarm/AlarmSoundPlayer.h"
#include "link/Recorder.h"

namespace vth {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QPushButton* button(QWidget* owner, const QString& text, const char* name) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* hiddenEdit(QWidget* owner, const char* name, const std::string& text) {
    auto* e = new QLineEdit(q(text), owner);
    e->setObjectName(name);
    e->hide();
    return e;
}

}  // namespace

CVorn_TH_AlarmSet_Prop2::CVorn_TH_AlarmSet_Prop2(Recorder& app, AlarmSoundPlayer& player,
                                                 QWidget* parent)
    : QWidget(parent), m_app(app), m_player(player) {
    setObjectName(QStringLiteral("CVorn_TH_AlarmSet_Prop2"));
    const AlarmBasicTexts t = AlarmBasicTextsOf(app.settings());

    // The switches that decide what an alarm leaves behind; more may join them.
    auto* recording = new QGroupBox(QStringLiteral("报警记录"), this);
    recording->setObjectName(QStringLiteral("groupRecording"));
    auto* recordingRows = new QVBoxLayout(recording);
    // Off: readings are only coloured, as before the switch existed.
    m_live = new QCheckBox(QStringLiteral("启用实时报警"), recording);
    m_live->setObjectName(QStringLiteral("checkLiveAlarm"));
    m_live->setChecked(t.liveAlarms);
    recordingRows->addWidget(m_live);
    m_record = new QCheckBox(QStringLiteral("开启报警事件记录"), recording);
    m_record->setObjectName(QStringLiteral("check1072"));
    m_record->setChecked(t.recordEnabled);
    recordingRows->addWidget(m_record);
    // Out of sight as designed; the edits carry the stored interval.
    m_hours = hiddenEdit(recording, "edit1019", t.recordHours);
    m_minutes = hiddenEdit(recording, "edit1073", t.recordMinutes);
    m_seconds = hiddenEdit(recording, "edit1074", t.recordSeconds);

    auto* soundBox = new QGroupBox(QStringLiteral("报警声音"), this);
    auto* grid = new QGridLayout(soundBox);
    m_sound = new QCheckBox(QStringLiteral("开启报警声音"), soundBox);
    m_sound->setObjectName(QStringLiteral("check1089"));
    m_sound->setChecked(t.soundEnabled);
    grid->addWidget(m_sound, 0, 0, 1, 3);

    m_builtIn = new QRadioButton(QStringLiteral("自带报警声："), soundBox);
    m_builtIn->setObjectName(QStringLiteral("radio1027"));
    m_file = new QRadioButton(QStringLiteral("选择文件："), soundBox);
    m_file->setObjectName(QStringLiteral("radio1028"));
    auto* source = new QButtonGroup(this);
    source->addButton(m_builtIn, kSoundSourceBuiltIn);
    source->addButton(m_file, kSoundSourceFile);
    (t.soundSource == kSoundSourceFile ? m_file : m_builtIn)->setChecked(true);

    m_sounds = new QComboBox(soundBox);
    m_sounds->setObjectName(QStringLiteral("combo1075"));
    m_sounds->setEditable(true);
    m_sounds->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 0; i < kBuiltInSoundCount; ++i) m_sounds->addItem(q(BuiltInSoundName(i)));
    m_sounds->setCurrentIndex(m_sounds->findText(q(t.builtInSound)));
    if (m_sounds->currentIndex() < 0)
        m_sounds->setEditText(QString());

    m_path = new QLineEdit(q(t.chosenPath), soundBox);
    m_path->setObjectName(QStringLiteral("edit1076"));
    m_path->setReadOnly(true);
    m_browse = button(soundBox, QStringLiteral("..."), "btn1077");

    grid->addWidget(m_builtIn, 1, 0);
    grid->addWidget(m_sounds, 1, 1, 1, 2);
    grid->addWidget(m_file, 2, 0);
    grid->addWidget(m_path, 2, 1);
    grid->addWidget(m_browse, 2, 2);

    auto* listen = button(soundBox, QStringLiteral("试听"), "btn1087");
    auto* stop = button(soundBox, QStringLiteral("停止"), "btn1088");
    auto* playRow = new QHBoxLayout;
    playRow->addStretch();
    playRow->addWidget(listen);
    playRow->addWidget(stop);
    grid->addLayout(playRow, 3, 0, 1, 3);

    // There is no managing host to send to: the button stores and sends nothing.
    auto* host = button(this, QStringLiteral("同步到管理主机"), "btn1067");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(host);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(recording);
    layout->addWidget(soundBox);
    layout->addStretch();
    layout->addLayout(bottom);

    followSource();
    connect(source, &QButtonGroup::idClicked, this, [this] { followSource(); });
    connect(m_browse, &QPushButton::clicked, this, &CVorn_TH_AlarmSet_Prop2::onChooseFile);
    connect(listen, &QPushButton::clicked, this, &CVorn_TH_AlarmSet_Prop2::onListen);
    connect(stop, &QPushButton::clicked, this, [this] { m_player.stop(); });
}

AlarmBasicTexts CVorn_TH_AlarmSet_Prop2::texts() const {
    AlarmBasicTexts t;
    t.liveAlarms = m_live->isChecked();
    t.recordEnabled = m_record->isChecked();
    t.recordHours = m_hours->text().toStdString();
    t.recordMinutes = m_minutes->text().toStdString();
    t.recordSeconds = m_seconds->text().toStdString();
    t.soundEnabled = m_sound->isChecked();
    t.soundSource = m_file->isChecked() ? kSoundSourceFile : kSoundSourceBuiltIn;
    t.builtInSound = m_sounds->currentText().toStdString();
    t.chosenPath = m_path->text().toStdString();
    return t;
}

void CVorn_TH_AlarmSet_Prop2::focusField(AlarmSheetField field) {
    switch (field) {
        case AlarmSheetField::BuiltInSound:
            m_sounds->setFocus();
            break;
        case AlarmSheetField::ChosenPath:
            m_browse->setFocus();
            break;
        default:
            break;
    }
}

void CVorn_TH_AlarmSet_Prop2::followSource() {
    const bool file = m_file->isChecked();
    m_sounds->setEnabled(!file);
    m_path->setEnabled(file);
    m_browse->setEnabled(file);
}

void CVorn_TH_AlarmSet_Prop2::onChooseFile() {
    const QFileInfo current(m_path->text());
    const QString start = current.exists() ? current.absolutePath() : QDir::currentPath();
    QFileDialog chooser(this, QStringLiteral("请选择报警声音"), start,
                        QStringLiteral("Alarm Files(*.wav)"));
    chooser.setObjectName(QStringLiteral("soundFileDialog"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const std::string path = chooser.selectedFiles().front().toStdString();
    // A path sys.ini cannot hold whole would come back cut at the next start.
    if (const std::string refused = CheckChosenSoundPath(path); !refused.empty()) {
        m_app.notifier().showMessage(refused);
        return;
    }
    m_path->setText(q(path));
}

void CVorn_TH_AlarmSet_Prop2::onListen() {
    const SoundChoice choice = SoundToPlay(texts());
    if (!choice.message.empty()) {
        m_app.notifier().showMessage(choice.message);
        return;
    }
    if (const std::string why = m_player.play(choice.path); !why.empty())
        m_app.notifier().showMessage(why);
}

}  // namespace vth
