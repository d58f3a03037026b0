#pragma once

#include <string>

#include "alarm/GsmModem.h"

namespace vth {

inline constexpr const char* kNoTestNumberText = "请输入测试手机号！";
inline constexpr const char* kNoTestTextText = "请输入短信内容！";
inline constexpr const char* kTestBusyText = "上一条测试短信尚未发送完毕";

// What the "发送" test button got back.
struct SmsTestResult {
    std::string port;
    std::string error;  // set when nothing was sent (the number cannot be a number)
    ModemReply reply;
};

// The input refused before anything is sent, as the message to show; "" for none.
std::string SmsTestInputError(const std::string& number, const std::string& text);

// One line for the page: the port, whether the message went, and the modem's own answer.
std::string SmsTestAnswerText(const SmsTestResult& result);

}  // namespace vth
