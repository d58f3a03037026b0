#include "settings/Md5.h"

#include <gtest/gtest.h>

#include <string>

using namespace vth;

TEST(Md5Hex, StandardDigestsInLowercaseHex) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_NE(Md5Hex("Password"), Md5Hex("password"));
    const std::string d = Md5Hex("管理员");
    ASSERT_EQ(d.size(), 32u);
    EXPECT_EQ(d.find_first_not_of("0123456789abcdef"), std::string::npos);
}
