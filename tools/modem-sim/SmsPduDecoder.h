#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vth {

// The concatenation header of one part of a long message.
struct SmsConcat {
    unsigned reference = 0;  // 8- or 16-bit, as the header had it
    unsigned total = 0;
    unsigned sequence = 0;
};

// An SMS-SUBMIT PDU as a modem receives it after AT+CMGS, taken apart.
struct DecodedSubmit {
    std::string centre;  // "" for a length of 0 (the modem's own); "+…" when international
    uint8_t firstOctet = 0;
    uint8_t messageReference = 0;
    std::string number;  // "+…" for an international number
    uint8_t numberType = 0;
    uint8_t protocol = 0;
    uint8_t coding = 0;
    std::optional<uint8_t> validity;  // the relative form only
    std::optional<SmsConcat> concat;
    std::string text;    // UTF-8
    int tpduLength = 0;  // octets after the centre address: what AT+CMGS names
};

// Reads the hex digits of a PDU (centre address first). GSM 7-bit (basic table), 8-bit and
// UCS-2 texts; a 7-bit text behind a header skips the header's fill bits. Anything
// malformed, truncated or followed by extra octets gives nullopt and says why.
std::optional<DecodedSubmit> DecodeSmsSubmit(std::string_view hex, std::string& error);

}  // namespace vth
