#include "ModemSimServer.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "link/WriteAll.h"

namespace vth {

namespace {

constexpr int kWriteBudgetMs = 1000;

}  // namespace

ModemSimServer::ModemSimServer(ModemSimServerOptions options)
    : SimLineWorker(std::move(options.devicePath), std::move(options.linkPath)) {
    m_sim.setRefusal(options.refusal);
    m_silent.store(options.silent);
}

ModemSimServer::~ModemSimServer() {
    stop();
}

void ModemSimServer::serve() {
    std::array<char, 512> buf;
    while (!stopping()) {
        const std::optional<short> ev = waitForLine(-1);
        if (!ev)
            break;
        const ssize_t n = (*ev & POLLIN) ? ::read(lineFd(), buf.data(), buf.size()) : -1;
        if (n <= 0) {
            // No client on the slave (or a device gone): wait for stop or a client.
            sleepUntil(Clock::now() + std::chrono::milliseconds(50));
            continue;
        }
        if (m_silent.load())
            continue;
        std::string answer;
        std::vector<ReceivedSms> complete;
        {
            std::lock_guard lock(m_simMutex);
            const std::size_t before = m_sim.messages().size();
            answer = m_sim.feed({buf.data(), static_cast<std::size_t>(n)});
            const auto& all = m_sim.messages();
            complete.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
            for (const ReceivedSms& sms : complete)
                if (m_sink)
                    m_sink(sms);
        }
        m_simChanged.notify_all();
        if (!answer.empty())
            writeAll(answer);
    }
}

bool ModemSimServer::writeAll(const std::string& bytes) {
    return writeAllWithin(lineFd(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                          std::chrono::milliseconds(kWriteBudgetMs));
}

void ModemSimServer::setMessageSink(MessageSink sink) {
    std::lock_guard lock(m_simMutex);
    m_sink = std::move(sink);
}

void ModemSimServer::setRefusal(std::optional<int> cmsError) {
    std::lock_guard lock(m_simMutex);
    m_sim.setRefusal(cmsError);
}

std::vector<ReceivedSms> ModemSimServer::messages() const {
    std::lock_guard lock(m_simMutex);
    return m_sim.messages();
}

std::vector<std::string> ModemSimServer::commands() const {
    std::lock_guard lock(m_simMutex);
    return m_sim.commands();
}

std::size_t ModemSimServer::pduCount() const {
    std::lock_guard lock(m_simMutex);
    return m_sim.parts().size();
}

bool ModemSimServer::waitForMessages(std::size_t count, int timeoutMs) const {
    return waitFor([count](const ModemSim& s) { return s.messages().size() >= count; }, timeoutMs);
}

bool ModemSimServer::waitFor(const std::function<bool(const ModemSim&)>& pred,
                             int timeoutMs) const {
    std::unique_lock lock(m_simMutex);
    return m_simChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return pred(m_sim); });
}

}  // namespace vth
