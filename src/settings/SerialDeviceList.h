#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vth {

// One device of the kernel's "tty" subsystem as udev knows it.
struct TtyDevice {
    std::string node;                // "/dev/ttyUSB0"
    std::vector<std::string> links;  // "/dev/serial/by-id/usb-…", from udev's database
};

// Every tty device with a device node; nullopt when udev cannot be reached.
std::optional<std::vector<TtyDevice>> EnumerateTtyDevices();

// The names a port list offers for these devices: nodes /dev/ttyUSB* and /dev/ttyACM*
// and links under /dev/serial/by-id/, sorted, each once. Built-in ports (/dev/ttyS*)
// are left out: "COM1"…"COM8" name them.
std::vector<std::string> SerialDeviceNames(const std::vector<TtyDevice>& devices);

// The serial devices present now; none when udev cannot be reached.
std::vector<std::string> ListSerialDevices();

}  // namespace vth
