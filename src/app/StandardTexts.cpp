#include "app/StandardTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vth {

bool InstallStandardTexts() {
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Owned by the application, so it lasts exactly as long as the texts are needed.
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        qWarning("Qt's Chinese translation (package qt6-translations-l10n) is not installed");
        return false;
    }
    return true;
}

}  // namespace vth
