#include "records/ExcelImportRun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <ctime>

#include "link/Recorder.h"
#include "records/ImportWorkbook.h"
#include "records/RunWithProgress.h"
#include "records/SampleImport.h"

namespace vth {

void RunImportExcelSamples(QWidget* parent, Recorder& app) {
    std::string path;
    {
        QFileDialog chooser(parent, QString::fromUtf8(kImportDialogTitle), QDir::currentPath(),
                            QString::fromUtf8(kImportFileTypes));
        chooser.setObjectName(QStringLiteral("importFileDialog"));
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
            return;
        path = QFile::encodeName(chooser.selectedFiles().front()).toStdString();
    }
    // The rows are counted only once the file is read: a busy pointer meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ImportPlan plan = RunWithProgress(parent, QString::fromUtf8(kImportProgressText), 0,
                                            [&](JobProgress&) { return ReadImportWorkbook(path); });
    QApplication::restoreOverrideCursor();
    ImportOutcome outcome = ImportOutcome::Failed;
    if (plan.headerOk) {
        const int32_t level = app.UserLevel();
        outcome = RunWithProgress(parent, QString::fromUtf8(kImportProgressText),
                                  static_cast<int64_t>(plan.samples.size()),
                                  [&](JobProgress& progress) {
                                      return StoreImport(plan.samples, path, level,
                                                         std::time(nullptr), progress);
                                  });
    }
    if (const auto message = ImportMessage(plan, outcome))
        app.notifier().showMessage(*message);
}

}  // namespace vth
