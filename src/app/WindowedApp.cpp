#include "app/WindowedApp.h"

#include <QApplication>
#include <QMessageBox>
#include <ctime>

#include "app/CVorn_TH_RecorderDlg.h"
#include "app/StandardTexts.h"
#include "db/MainConnection.h"
#include "db/PrepareDatabaseFiles.h"
#include "widgets/IconArt.h"
#include "widgets/UiFonts.h"

namespace vth {

int RunWindowed(int argc, char** argv) {
    QApplication qapp(argc, argv);
    InstallFontSubstitutions();
    InstallStandardTexts();
    if (!Recorder::ClockIsValid(std::time(nullptr))) {
        // Before any window or file: the program cannot date anything it records.
        QString text = QString::fromUtf8(Recorder::kClockErrorText);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(Recorder::kClockErrorCaption),
                        text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("clockErrorBox"));
        box.exec();
        return 1;
    }
    if (CheckMainDatabaseFile(MainDbPath()) == DbFilesStatus::MainInvalid) {
        // Before the window, whose pages would read and write a file that is no database.
        QMessageBox box(QMessageBox::Critical, QString(),
                        QString::fromStdString(InvalidMainDatabaseText(MainDbPath())),
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("databaseErrorBox"));
        box.exec();
        return 1;
    }
    QApplication::setWindowIcon(art::AppIcon());
    CVorn_TH_RecorderDlg window;
    window.show();
    return qapp.exec();
}

}  // namespace vth
