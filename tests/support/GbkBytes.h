#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/Gbk.h"

namespace vth::test {

// The GBK bytes of a UTF-8 literal, as the settings files hold them.
inline std::string gbk(const std::string& utf8) {
    auto bytes = utf8ToGbk(utf8);
    EXPECT_TRUE(bytes) << utf8;
    return bytes.value_or("");
}

}  // namespace vth::test
