#include "app/WindowedApp.h"

#include <QApplication>
#include <QMessageBox>
#include <ctime>

#include "app/CVorn_TH_RecorderDlg.h"
#include "app/CreateDatabaseDlg.h"
#include "app/RestartProgram.h"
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
    const DbFilesStatus files = CheckMainDatabaseFile(MainDbLocation());
    if (files == DbFilesStatus::MainMissing) {
        // Declined, the window starts without a database, as it always did.
        CreateDatabaseDlg(QString::fromStdString(MainDbPath())).exec();
    } else if (files == DbFilesStatus::MainInvalid) {
        // Before the window, whose pages would read and write a file that is no database.
        QMessageBox box(QMessageBox::Critical, QString(),
                        QString::fromStdString(InvalidMainDatabaseText(MainDbLocation())),
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("databaseErrorBox"));
        box.exec();
        return 1;
    }
    QApplication::setWindowIcon(art::AppIcon());
    CVorn_TH_RecorderDlg window;
    window.show();
    SetRunEnder(QuitEventLoopSoon);
    const int status = qapp.exec();
    SetRunEnder(nullptr);
    // The window goes first, closing the link and the database, then the application.
    return status;
}

void QuitEventLoopSoon() {
    // Queued: the caller (a dialog's OK) finishes first, then every event loop returns.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

}  // namespace vth
