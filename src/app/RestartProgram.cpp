#include "app/RestartProgram.h"

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>

#include "common/Notifier.h"

namespace vth {

bool StartDetachedProcess(const std::string& program, const std::string& workingDir) {
    return QProcess::startDetached(QString::fromStdString(program), {},
                                   QString::fromStdString(workingDir));
}

void RestartProgram(Notifier& notifier, const ProcessStarter& start) {
    notifier.showMessage("通信端口改变，程序将自动重启！", "注意！");
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!self.empty())
        start(self.string(), cwd.string());
}

}  // namespace vth
