#pragma once

#include <string>
#include <vector>

namespace vth {

// The entries a serial port list offers and the one shown selected.
struct PortList {
    std::vector<std::string> entries;
    int selected = -1;
};

// "COM1"…"COM8", then the serial devices present, then the stored name when it is none
// of these, so a stored port is always in the list and always the one selected: a list
// that showed another port would store that one on a confirmation nobody meant.
PortList MakePortList(const std::string& stored, const std::vector<std::string>& devices);

// A port name the link can open: "COMn" (n ≥ 1) or a device path starting with '/'.
// Only the GBK width the file keeps is allowed (no longer than 259 bytes) and no blanks
// at either end, which the file would not keep.
bool IsUsablePortName(const std::string& name);

}  // namespace vth
