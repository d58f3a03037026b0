#include "alarm/AtLineReader.h"

#include <charconv>

namespace vth {

namespace {

std::optional<int> numberAfterColon(const std::string& line, std::size_t prefixLength) {
    std::size_t at = prefixLength;
    while (at < line.size() && line[at] == ' ') ++at;
    int code = 0;
    const char* end = line.data() + line.size();
    auto [p, ec] = std::from_chars(line.data() + at, end, code);
    if (ec != std::errc() || p != end)
        return std::nullopt;
    return code;
}

}  // namespace

AtFinal ClassifyAtLine(const std::string& line) {
    using K = AtFinal::Kind;
    if (line == "OK")
        return {K::Ok};
    if (line == "ERROR")
        return {K::Error};
    static const std::string cms = "+CMS ERROR:";
    static const std::string cme = "+CME ERROR:";
    if (line.rfind(cms, 0) == 0)
        return {K::CmsError, numberAfterColon(line, cms.size()).value_or(-1)};
    if (line.rfind(cme, 0) == 0)
        return {K::CmeError, numberAfterColon(line, cme.size()).value_or(-1)};
    return {};
}

void AtLineReader::feed(std::span<const uint8_t> bytes) {
    for (const uint8_t b : bytes) {
        // The space of a prompt taken before it came is the prompt's, not the next line's.
        const bool promptSpace = m_afterBarePrompt && b == ' ';
        m_afterBarePrompt = false;
        if (promptSpace)
            continue;
        if (b == '\r' || b == '\n') {
            // Spaces around a result carry nothing (a late prompt space would otherwise
            // lead the next one).
            const auto first = m_partial.find_first_not_of(' ');
            if (first != std::string::npos)
                m_lines.push_back(
                    m_partial.substr(first, m_partial.find_last_not_of(' ') - first + 1));
            m_partial.clear();
        } else if (b != 0) {
            // A line no modem sends: noise on the line, dropped rather than hoarded.
            if (m_partial.size() >= kMaxLine)
                m_partial.clear();
            m_partial += static_cast<char>(b);
        }
    }
}

std::optional<std::string> AtLineReader::nextLine() {
    if (m_lines.empty())
        return std::nullopt;
    std::string line = std::move(m_lines.front());
    m_lines.pop_front();
    return line;
}

bool AtLineReader::takePrompt() {
    // Modems send "\r\n> " and wait; the lines before it are read first.
    if (!m_lines.empty() || m_partial.empty() || m_partial[0] != '>')
        return false;
    m_afterBarePrompt = m_partial.size() == 1;
    m_partial.erase(0, m_partial.size() > 1 && m_partial[1] == ' ' ? 2 : 1);
    return true;
}

void AtLineReader::clear() {
    m_afterBarePrompt = false;
    m_lines.clear();
    m_partial.clear();
}

}  // namespace vth
