#pragma once

#include <gtest/gtest.h>

#include <memory>

class QApplication;

namespace vth::test {

// The one QApplication of a widget test executable, made before the first test and
// destroyed after the last. Linking vth_uitestsupport registers it; tests need do nothing.
class QtTestApp : public ::testing::Environment {
public:
    QtTestApp();
    ~QtTestApp() override;

    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<QApplication> m_app;
};

}  // namespace vth::test
