#include "records/RecordExportRun.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <ctime>

#include "link/Recorder.h"
#include "records/RecordExportJob.h"
#include "records/RunWithProgress.h"

namespace vth {

namespace {

// The chosen path, or empty when the dialog was cancelled.
std::string ChooseExportPath(QWidget* parent, int level) {
    const std::vector<ExportFileType> types = ExportFileTypes(level);
    QStringList filters;
    for (const auto& t : types) filters << QString::fromStdString(t.filter);
    QFileDialog chooser(parent, QString(), QDir::currentPath(), filters.join(QStringLiteral(";;")));
    chooser.setObjectName(QStringLiteral("exportFileDialog"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    // An existing file is replaced without a question.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets the one of the type shown.
    chooser.setDefaultSuffix(QString::fromStdString(types.front().extension));
    QObject::connect(&chooser, &QFileDialog::filterSelected, &chooser, [&](const QString& f) {
        const int i = static_cast<int>(filters.indexOf(f));
        if (i >= 0)
            chooser.setDefaultSuffix(QString::fromStdString(types[static_cast<std::size_t>(i)].extension));
    });
    chooser.selectFile(QString::fromStdString(DefaultExportName(std::time(nullptr))));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return QFile::encodeName(chooser.selectedFiles().front()).toStdString();
}

}  // namespace

void RunExportRecords(QWidget* parent, Recorder& app, const ExportPage& page,
                      const std::function<ExportList()>& makeList) {
    const int32_t level = app.UserLevel();
    const std::string path = ChooseExportPath(parent, level);
    if (path.empty() || ExportFormatOf(path) == ExportFormat::None)
        return;
    const ExportList list = makeList();
    const ExportResult result = RunWithProgress(
        parent, QStringLiteral("正在导出..."), static_cast<int64_t>(list.rows),
        [&](JobProgress& progress) { return RunRecordExport(list, page, path, level, progress); });
    if (result.status == ExportStatus::Written)
        app.notifier().showMessage(ExportSavedText(result.path));
    else if (result.status == ExportStatus::Failed)
        app.notifier().showMessage(kExportOpenFailedText);
}

}  // namespace vth
