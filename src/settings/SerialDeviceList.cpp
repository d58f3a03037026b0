#include "settings/SerialDeviceList.h"

#include <libudev.h>

#include <algorithm>
#include <string_view>

namespace vth {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() > prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Only a plain name may follow the prefix: "/dev/ttyUSB0", never "/dev/ttyUSB0/x".
bool isNamed(std::string_view path, std::string_view prefix) {
    return startsWith(path, prefix) && path.substr(prefix.size()).find('/') == std::string_view::npos;
}

// "/dev/ttyUSB2" before "/dev/ttyUSB10": runs of digits compare by their number.
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a[i] >= '0' && a[i] <= '9';
        const bool db = b[j] >= '0' && b[j] <= '9';
        if (da && db) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') ++ei;
            while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') ++ej;
            // Leading zeros aside, the longer run is the larger number.
            std::string_view ra(a.data() + i, ei - i), rb(b.data() + j, ej - j);
            while (ra.size() > 1 && ra.front() == '0') ra.remove_prefix(1);
            while (rb.size() > 1 && rb.front() == '0') rb.remove_prefix(1);
            if (ra.size() != rb.size())
                return ra.size() < rb.size();
            if (ra != rb)
                return ra < rb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j || (a.size() - i == b.size() - j && a < b);
}

}  // namespace

std::optional<std::vector<TtyDevice>> EnumerateTtyDevices() {
    udev* u = udev_new();
    if (!u)
        return std::nullopt;
    udev_enumerate* e = udev_enumerate_new(u);
    if (!e || udev_enumerate_add_match_subsystem(e, "tty") < 0 || udev_enumerate_scan_devices(e) < 0) {
        if (e)
            udev_enumerate_unref(e);
        udev_unref(u);
        return std::nullopt;
    }
    std::vector<TtyDevice> out;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        udev_device* dev = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
        if (!dev)
            continue;
        if (const char* node = udev_device_get_devnode(dev)) {
            TtyDevice d{node, {}};
            udev_list_entry* link = nullptr;
            udev_list_entry_foreach(link, udev_device_get_devlinks_list_entry(dev))
                d.links.emplace_back(udev_list_entry_get_name(link));
            out.push_back(std::move(d));
        }
        udev_device_unref(dev);
    }
    udev_enumerate_unref(e);
    udev_unref(u);
    return out;
}

std::vector<std::string> SerialDeviceNames(const std::vector<TtyDevice>& devices) {
    std::vector<std::string> names;
    for (const TtyDevice& d : devices) {
        if (isNamed(d.node, "/dev/ttyUSB") || isNamed(d.node, "/dev/ttyACM"))
            names.push_back(d.node);
        for (const std::string& link : d.links)
            if (isNamed(link, "/dev/serial/by-id/"))
                names.push_back(link);
    }
    std::sort(names.begin(), names.end(), naturalLess);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> ListSerialDevices() {
    const auto devices = EnumerateTtyDevices();
    return devices ? SerialDeviceNames(*devices) : std::vector<std::string>{};
}

}  // namespace vth
