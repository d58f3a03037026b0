#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

namespace vth {

// How a line the modem sent ends a command.
struct AtFinal {
    enum class Kind { None, Ok, Error, CmsError, CmeError };
    Kind kind = Kind::None;
    int code = -1;  // the number of "+CMS ERROR: n" / "+CME ERROR: n"
};

// "OK", "ERROR", "+CMS ERROR: n", "+CME ERROR: n" (a text after the colon, as some modems
// send with verbose errors, keeps code -1); anything else is no final result.
AtFinal ClassifyAtLine(const std::string& line);

// Cuts what the modem sends into lines. Lines end at CR or LF and lose the spaces around
// them; empty ones are dropped.
// The AT+CMGS prompt "> " ends no line: it is recognised when it starts the unfinished rest.
class AtLineReader {
public:
    static constexpr std::size_t kMaxLine = 1024;

    void feed(std::span<const uint8_t> bytes);
    std::optional<std::string> nextLine();
    // True once, when a prompt has come; the prompt is consumed.
    bool takePrompt();
    void clear();

private:
    std::deque<std::string> m_lines;
    std::string m_partial;
    bool m_afterBarePrompt = false;  // a ">" was taken without its space
};

}  // namespace vth
