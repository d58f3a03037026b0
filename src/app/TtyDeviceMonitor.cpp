#include "app/TtyDeviceMonitor.h"

#include <libudev.h>

#include <QSocketNotifier>
#include <cstring>

namespace vth {

TtyDeviceMonitor::TtyDeviceMonitor(std::function<void()> onChange, QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange)) {
    m_udev = udev_new();
    if (!m_udev)
        return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0)
        return;
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0)
        return;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TtyDeviceMonitor::onReadable);
}

TtyDeviceMonitor::~TtyDeviceMonitor() {
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

bool TtyDeviceMonitor::IsSetChange(const char* action) {
    return action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
}

void TtyDeviceMonitor::onReadable() {
    // Drain every queued event; one callback is enough for a burst.
    bool changed = false;
    while (udev_device* dev = udev_monitor_receive_device(m_monitor)) {
        changed = changed || IsSetChange(udev_device_get_action(dev));
        udev_device_unref(dev);
    }
    if (changed && m_onChange)
        m_onChange();
}

}  // namespace vth
