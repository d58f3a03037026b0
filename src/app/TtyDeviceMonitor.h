#pragma once

#include <QObject>
#include <functional>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace vth {

// Watches the kernel's serial devices (udev, subsystem "tty") and calls back on the
// window thread whenever one is added or removed, so the link can retry a lost port.
class TtyDeviceMonitor : public QObject {
    Q_OBJECT
public:
    explicit TtyDeviceMonitor(std::function<void()> onChange, QObject* parent = nullptr);
    ~TtyDeviceMonitor() override;

    // False where udev cannot be reached (containers without it): nothing is watched.
    bool isActive() const { return m_notifier != nullptr; }

    // The udev actions that change the set of serial devices.
    static bool IsSetChange(const char* action);

private:
    void onReadable();

    std::function<void()> m_onChange;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace vth
