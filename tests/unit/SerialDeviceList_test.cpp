// The serial devices a port list offers, from what udev reports.
#include "settings/SerialDeviceList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vth;

namespace {

TEST(SerialDeviceList, OffersAdaptersAndTheirStableNamesOnly) {
    const std::vector<TtyDevice> devices = {
        {"/dev/ttyS0", {}},
        {"/dev/tty1", {}},
        {"/dev/ttyUSB10", {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"}},
        {"/dev/ttyUSB2", {"/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0",
                          "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0"}},
        {"/dev/ttyACM0", {"/dev/serial/by-id/usb-Arduino_Uno_75-if00"}},
        {"/dev/ttyUSB", {}},
        {"/dev/ttyUSB0/extra", {}},
        {"/dev/ttyUSB2", {"/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0"}},
        {"/dev/ptmx", {"/dev/serial/by-id/"}},
    };
    EXPECT_EQ(SerialDeviceNames(devices),
              (std::vector<std::string>{"/dev/serial/by-id/usb-Arduino_Uno_75-if00",
                                        "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0",
                                        "/dev/ttyACM0", "/dev/ttyUSB2", "/dev/ttyUSB10"}));
    EXPECT_TRUE(SerialDeviceNames({}).empty());
}

TEST(SerialDeviceList, NumbersInNamesSortByValue) {
    const std::vector<TtyDevice> devices = {
        {"/dev/ttyUSB11", {}}, {"/dev/ttyUSB9", {}}, {"/dev/ttyUSB100", {}},
        {"/dev/ttyUSB0", {}},  {"/dev/ttyACM3", {}}, {"/dev/ttyUSB1", {}},
    };
    EXPECT_EQ(SerialDeviceNames(devices),
              (std::vector<std::string>{"/dev/ttyACM3", "/dev/ttyUSB0", "/dev/ttyUSB1",
                                        "/dev/ttyUSB9", "/dev/ttyUSB11", "/dev/ttyUSB100"}));
}

// The kernel's own list of tty devices (sysfs) against what the enumeration returns.
TEST(SerialDeviceList, EnumerationFindsEveryTtyDeviceTheKernelHas) {
    const auto devices = EnumerateTtyDevices();
    if (!devices)
        GTEST_SKIP() << "udev cannot be reached here";
    std::vector<std::string> nodes;
    for (const TtyDevice& d : *devices) nodes.push_back(d.node);

    int expected = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", ec)) {
        std::ifstream uevent(entry.path() / "uevent");
        std::string line, devname;
        while (std::getline(uevent, line))
            if (line.rfind("DEVNAME=", 0) == 0)
                devname = line.substr(8);
        if (devname.empty())
            continue;
        ++expected;
        EXPECT_NE(std::find(nodes.begin(), nodes.end(), "/dev/" + devname), nodes.end())
            << devname;
    }
    EXPECT_EQ(static_cast<int>(nodes.size()), expected);
}

}  // namespace
