#include "SimOptions.h"

#include <gtest/gtest.h>

using namespace vth;

namespace {

std::optional<SimOptions> parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::string e;
    auto o = parseSimOptions(args, e);
    if (error)
        *error = e;
    return o;
}

}  // namespace

TEST(SimOptions, DefaultsWithoutFlags) {
    const auto o = parse({});
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->id, 1);
    EXPECT_FALSE(o->hostCode.has_value());
    EXPECT_EQ(o->records, 0u);
    EXPECT_EQ(o->intervalS, 300u);
    EXPECT_TRUE(o->devicePath.empty());
    EXPECT_FALSE(o->silent || o->refuseWrites || o->corrupt || o->version || o->help);
}

TEST(SimOptions, EveryFlagLandsInItsField) {
    const auto o =
        parse({"--link", "/tmp/ttyV", "--id", "255", "--host-code", "65535", "--records", "100",
               "--invalid-every", "7", "--delay-ms", "450", "--silent", "--refuse-writes",
               "--corrupt", "--interval-s", "60", "--version", "--help"});
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->linkPath, "/tmp/ttyV");
    EXPECT_EQ(o->id, 255);
    EXPECT_EQ(o->hostCode, 65535);
    EXPECT_EQ(o->records, 100u);
    EXPECT_EQ(o->invalidEvery, 7u);
    EXPECT_EQ(o->delayMs, 450);
    EXPECT_EQ(o->intervalS, 60u);
    EXPECT_TRUE(o->silent && o->refuseWrites && o->corrupt && o->version && o->help);
    EXPECT_EQ(parse({"--device", "/dev/ttyUSB0"})->devicePath, "/dev/ttyUSB0");
}

TEST(SimOptions, BadInputIsRefusedWithAReason) {
    const std::vector<std::vector<std::string>> cases = {
        {"--id", "0"},
        {"--id", "256"},
        {"--id", "x"},
        {"--id", "1x"},
        {"--id", "-1"},
        {"--id"},
        {"--host-code", "65536"},
        {"--interval-s", "0"},
        {"--delay-ms", ""},
        {"--bogus"},
        {"--device", "/dev/a", "--link", "/tmp/b"},
        {"--link", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c, &error).has_value()) << c[0];
        EXPECT_FALSE(error.empty()) << c[0];
    }
}
