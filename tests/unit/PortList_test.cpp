// The entries a port list offers and the one it shows selected.
#include "settings/PortList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vth;

namespace {

const std::vector<std::string> kCom = {"COM1", "COM2", "COM3", "COM4",
                                       "COM5", "COM6", "COM7", "COM8"};

std::vector<std::string> com(std::vector<std::string> more) {
    std::vector<std::string> all = kCom;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

TEST(PortList, StoredPortIsAlwaysListedAndSelected) {
    struct Case {
        const char* what;
        std::string stored;
        std::vector<std::string> devices;
        std::vector<std::string> entries;
        int selected;
    };
    const Case cases[] = {
        {"default port", "COM1", {}, kCom, 0},
        {"last COM port", "COM8", {}, kCom, 7},
        {"two-digit COM port stays itself, not COM8", "COM12", {}, com({"COM12"}), 8},
        {"devices follow the COM ports", "COM2", {"/dev/ttyACM0", "/dev/ttyUSB0"},
         com({"/dev/ttyACM0", "/dev/ttyUSB0"}), 1},
        {"a stored device present is listed once", "/dev/ttyUSB0", {"/dev/ttyUSB0"},
         com({"/dev/ttyUSB0"}), 8},
        {"a stored device gone is still listed", "/dev/pts/7", {"/dev/ttyUSB0"},
         com({"/dev/ttyUSB0", "/dev/pts/7"}), 9},
        {"a device named like a COM port is not doubled", "COM1", {"COM3"}, kCom, 0},
        {"letter case counts", "com3", {}, com({"com3"}), 8},
        {"an empty stored name", "", {}, com({""}), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PortList list = MakePortList(c.stored, c.devices);
        EXPECT_EQ(list.entries, c.entries);
        ASSERT_EQ(list.selected, c.selected);
        EXPECT_EQ(list.entries[static_cast<std::size_t>(list.selected)], c.stored);
    }
}

TEST(PortList, UsableNamesAreComPortsAndDevicePaths) {
    const std::string longest = "/dev/" + std::string(254, 'x');
    ASSERT_EQ(longest.size(), 259u);
    struct Case {
        std::string name;
        bool usable;
    };
    const Case cases[] = {
        {"COM1", true},
        {"COM8", true},
        {"COM12", true},
        {"com3", true},
        {"/dev/ttyUSB0", true},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", true},
        {longest, true},
        {longest + "y", false},
        {"COM0", false},
        {"COM", false},
        {"COMx", false},
        {"ttyUSB0", false},
        {"", false},
        {" COM1", false},
        {"COM1 ", false},
        {"/dev/tty\nUSB0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUsablePortName(c.name), c.usable);
    }
}

}  // namespace
