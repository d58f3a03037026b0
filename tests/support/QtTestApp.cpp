#include "support/QtTestApp.h"

#include <QApplication>

#include "app/StandardTexts.h"

namespace vth::test {

namespace {

// QApplication keeps references to argc and argv for its whole life.
int g_argc = 1;
char g_name[] = "vth-ui-test";
char* g_argv[] = {g_name, nullptr};

// Registered at static initialisation, before gtest_main runs the tests; gtest owns it.
[[maybe_unused]] ::testing::Environment* const g_registered =
    ::testing::AddGlobalTestEnvironment(new QtTestApp);

}  // namespace

QtTestApp::QtTestApp() = default;
QtTestApp::~QtTestApp() = default;

void QtTestApp::SetUp() {
    if (QApplication::instance())
        return;
    m_app = std::make_unique<QApplication>(g_argc, g_argv);
    // As the program starts: Qt's standard buttons and dialogs speak Chinese.
    InstallStandardTexts();
}

void QtTestApp::TearDown() { m_app.reset(); }

}  // namespace vth::test
