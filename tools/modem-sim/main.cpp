#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ModemSimOptions.h"
#include "ModemSimServer.h"

using namespace vth;

int main(int argc, char** argv) {
    std::string error;
    const auto options =
        parseModemSimOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "vorn-modem-sim: " << error << "\n" << kModemSimUsage;
        return 2;
    }
    if (options->version) {
        std::cout << "vorn-modem-sim 0.1.0" << std::endl;
        return 0;
    }
    if (options->help) {
        std::cout << kModemSimUsage << std::flush;
        return 0;
    }

    std::FILE* log = stdout;
    if (!options->logPath.empty()) {
        log = std::fopen(options->logPath.c_str(), "a");
        if (!log) {
            std::perror(("vorn-modem-sim: " + options->logPath).c_str());
            return 1;
        }
    }

    // Blocked before the worker starts so it inherits the mask and only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ModemSimServerOptions serverOptions;
    serverOptions.devicePath = options->devicePath;
    serverOptions.linkPath = options->linkPath;
    serverOptions.refusal = options->refusal;
    serverOptions.silent = options->silent;
    ModemSimServer server(serverOptions);
    server.setMessageSink([log](const ReceivedSms& sms) {
        std::fprintf(log, "%s\n", modemSimLogLine(sms.number, sms.text).c_str());
        std::fflush(log);
    });
    if (!server.start()) {
        std::cerr << "vorn-modem-sim: " << server.lastError() << "\n";
        return 1;
    }
    if (options->devicePath.empty())
        std::cout << "PTY " << server.slavePath() << std::endl;
    std::cerr << "vorn-modem-sim: modem on " << server.slavePath()
              << (options->linkPath.empty() ? "" : " (link " + options->linkPath + ")")
              << (options->refusal
                      ? ", refusing with +CMS ERROR: " + std::to_string(*options->refusal)
                      : std::string())
              << (options->silent ? ", silent" : "") << "\n";

    for (;;) {
        int sig = 0;
        if (sigwait(&signals, &sig) != 0)
            continue;
        if (sig != SIGUSR1)
            break;
        if (server.isRunning()) {
            server.vanish();
            std::cerr << "vorn-modem-sim: modem gone\n";
        } else if (server.reappear()) {
            std::cerr << "vorn-modem-sim: modem back on " << server.slavePath() << "\n";
        }
    }
    server.stop();
    if (log != stdout)
        std::fclose(log);
    return 0;
}
