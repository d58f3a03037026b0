#include "SimOptions.h"

#include <gtest/gtest.h>

using namespace vth;
using namespace std::chrono_literals;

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
    EXPECT_EQ(o->baud, 0u);  // unpaced, as a pty is
    EXPECT_EQ(o->turnaround, 0us);
    EXPECT_TRUE(o->devicePath.empty());
    EXPECT_FALSE(o->silent || o->refuseWrites || o->corrupt || o->version || o->help);
}

TEST(SimOptions, EveryFlagLandsInItsField) {
    const auto o =
        parse({"--link", "/tmp/ttyV", "--id", "255", "--host-code", "65535", "--records", "100",
               "--invalid-every", "7", "--delay-ms", "450", "--silent", "--refuse-writes",
               "--corrupt", "--interval-s", "60", "--version", "--help", "--baud", "9600"});
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->linkPath, "/tmp/ttyV");
    EXPECT_EQ(o->id, 255);
    EXPECT_EQ(o->hostCode, 65535);
    EXPECT_EQ(o->records, 100u);
    EXPECT_EQ(o->invalidEvery, 7u);
    EXPECT_EQ(o->turnaround, 450ms);
    EXPECT_EQ(o->baud, 9600u);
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
        {"--delay-ms", "1.5"},
        {"--baud", "-9600"},
        {"--baud", "4000001"},
        {"--baud", "9600.0"},
        {"--turnaround", "-1"},
        {"--turnaround", "600000.001"},
        {"--turnaround", "1e3"},
        {"--turnaround", "nan"},
        {"--turnaround", "inf"},
        {"--turnaround", "."},
        {"--turnaround", "1.2.3"},
        {"--turnaround", "+1"},
        {"--turnaround", " 1"},
        {"--turnaround", "0x10"},
        {"--turnaround"},
        {"--baud"},
        {"--delay-ms", "2", "--turnaround", "1"},
        {"--turnaround", "1", "--turnaround", "2"},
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

TEST(SimOptions, TurnaroundTakesFractionalMillisecondsToTheMicrosecond) {
    const struct {
        const char* text;
        std::chrono::microseconds want;
    } cases[] = {
        {"1", 1000us},       {"0.5", 500us},     {"0", 0us},       {".25", 250us},
        {"2.", 2000us},      {"0.0015", 2us},    {"0.0004", 0us},  {"12.3456", 12346us},
        {"600000", 600s},    {"007", 7ms},
    };
    for (const auto& c : cases) {
        const auto o = parse({"--turnaround", c.text});
        ASSERT_TRUE(o.has_value()) << c.text;
        EXPECT_EQ(o->turnaround, c.want) << c.text;
        EXPECT_EQ(parseTurnaround(c.text), c.want) << c.text;
    }
}

TEST(SimOptions, BaudZeroMeansUnpacedAndTheTopIsAccepted) {
    EXPECT_EQ(parse({"--baud", "0"})->baud, 0u);
    EXPECT_EQ(parse({"--baud", "115200"})->baud, 115200u);
    EXPECT_EQ(parse({"--baud", std::to_string(kMaxBaud)})->baud, kMaxBaud);
    // --delay-ms still sets the same reply delay in whole milliseconds.
    EXPECT_EQ(parse({"--delay-ms", "600000"})->turnaround, 600s);
}
