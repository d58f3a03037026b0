/*
 * Parses the command line, builds a NodeSim from the options, hands it to a SimServer and keeps it
 * serving until SIGINT or SIGTERM arrives, then stops it. The exit code is 2 for bad options, 1
 * when the server cannot start and 0 otherwise.
 */
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "NodeSim.h"
#include "SimOptions.h"
#include "SimServer.h"

using namespace vth;

int main(int argc, char** argv) {
    std::string error;
    // argv[0] is skipped; on failure the reason is left in error.
    const auto options = parseSimOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "vorn-node-sim: " << error << "\n" << kSimUsage;
        return 2;
    }
    // Version is checked before help, so with both only the version prints.
    if (options->version) {
        std::cout << "vorn-node-sim 0.1.0" << std::endl;
        return 0;
    }
    if (options->help) {
        std::cout << kSimUsage << std::flush;
        return 0;
    }

    // Blocked before the worker starts so it inherits the mask and only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    NodeSim node(options->id);
    node.setHostCodeFilter(options->hostCode);
    node.setRefuseWrites(options->refuseWrites);
    // The settings are read, changed and written back so their other fields keep their values.
    NodeSettings settings = node.settings();
    settings.normalInterval = options->intervalS;
    node.setSettings(settings);
    node.generateLog(options->records, options->invalidEvery);

    SimServerOptions serverOptions;
    serverOptions.devicePath = options->devicePath;
    serverOptions.linkPath = options->linkPath;
    serverOptions.baud = options->baud;
    serverOptions.turnaround = options->turnaround;
    serverOptions.silent = options->silent;
    serverOptions.corrupt = options->corrupt;
    // The node is moved into the server and is not used afterwards.
    SimServer server(std::move(node), serverOptions);
    if (!server.start()) {
        std::cerr << "vorn-node-sim: " << server.lastError() << "\n";
        return 1;
    }
    // Only a new pseudo-terminal's path goes to stdout, as "PTY <path>"; the report below goes to
    // stderr.
    if (options->devicePath.empty())
        std::cout << "PTY " << server.slavePath() << std::endl;
    // The turnaround is printed from microseconds to milliseconds, so 2500 shows as 2.5 ms.
    std::cerr << "vorn-node-sim: node " << int(options->id) << " on " << server.slavePath()
              << (options->linkPath.empty() ? "" : " (link " + options->linkPath + ")") << ", "
              << options->records << " stored records, "
              << (options->baud ? std::to_string(options->baud) + " baud" : std::string("unpaced"))
              << ", turnaround " << options->turnaround.count() / 1000.0 << " ms\n";

    int sig = 0;
    // Blocks until one of the blocked stop signals is pending; which one is not used.
    sigwait(&stopSignals, &sig);
    server.stop();
    return 0;
}
