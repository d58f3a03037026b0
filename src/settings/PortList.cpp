#include "settings/PortList.h"

#include <algorithm>

#include "link/SerialPort.h"

namespace vth {

namespace {
constexpr int kComPorts = 8;
// The read size of the port keys less the terminating byte.
constexpr std::size_t kMaxPortNameBytes = 259;
}  // namespace

PortList MakePortList(const std::string& stored, const std::vector<std::string>& devices) {
    PortList list;
    auto add = [&](const std::string& name) {
        if (std::find(list.entries.begin(), list.entries.end(), name) == list.entries.end())
            list.entries.push_back(name);
    };
    for (int n = 1; n <= kComPorts; ++n)
        add("COM" + std::to_string(n));
    for (const std::string& d : devices)
        add(d);
    add(stored);
    const auto it = std::find(list.entries.begin(), list.entries.end(), stored);
    list.selected = static_cast<int>(it - list.entries.begin());
    return list;
}

bool IsUsablePortName(const std::string& name) {
    if (name.empty() || name.size() > kMaxPortNameBytes)
        return false;
    if (name.front() == ' ' || name.back() == ' ' || name.front() == '\t' || name.back() == '\t')
        return false;
    if (name.find_first_of("\r\n") != std::string::npos)
        return false;
    return !portDevicePath(name).empty();
}

}  // namespace vth
