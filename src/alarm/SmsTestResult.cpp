#include "alarm/SmsTestResult.h"

namespace vth {

namespace {

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
}

std::string inParens(const std::string& answer) {
    return answer.empty() ? std::string() : "（" + answer + "）";
}

}  // namespace

std::string SmsTestInputError(const std::string& number, const std::string& text) {
    if (blank(number))
        return kNoTestNumberText;
    if (text.empty())
        return kNoTestTextText;
    return {};
}

std::string SmsTestAnswerText(const SmsTestResult& r) {
    if (!r.error.empty())
        return r.error;
    const std::string port = r.port + "：";
    using S = ModemReply::Status;
    switch (r.reply.status) {
        case S::Ok:
            return port + "发送成功" + inParens(r.reply.answer);
        case S::Refused:
            return port + "短信猫拒绝发送" + inParens(r.reply.answer);
        // The answer names the silence, and the step that met it while opening.
        case S::NoAnswer:
            return port + (r.reply.answer.empty() ? GsmModem::kNoAnswerText : r.reply.answer);
        case S::PortFailed:
            return port + "无法打开短信端口" + inParens(r.reply.answer);
        case S::Interrupted:
            return port + "发送已中断";
    }
    return port;
}

}  // namespace vth
