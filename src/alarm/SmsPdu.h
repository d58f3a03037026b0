#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vth {

// A number as an SMS address field carries it: type 0x91 (international) for "+" and
// digits, 0x81 (unknown: the network reads it as dialled) for digits alone.
struct SmsAddress {
    uint8_t type = 0x81;
    std::string digits;
};

inline constexpr uint8_t kInternationalNumber = 0x91;
inline constexpr uint8_t kUnknownNumber = 0x81;
inline constexpr std::size_t kMaxAddressDigits = 20;

// Spaces and '-' are dropped; what is left must be an optional '+' and 1..20 digits.
std::optional<SmsAddress> ParsePhoneNumber(std::string_view text);

// Texts go out as UCS-2: 70 characters fit one message, a longer text is cut into parts
// of 67 that carry a concatenation header (8-bit reference).
inline constexpr std::size_t kUcs2SingleUnits = 70;
inline constexpr std::size_t kUcs2PartUnits = 67;
inline constexpr std::size_t kMaxSmsParts = 255;
inline constexpr uint8_t kDcsUcs2 = 0x08;

struct SmsSubmitOptions {
    std::string centre;               // empty: the modem's stored centre (length 0)
    std::optional<uint8_t> validity;  // relative validity period; none: no field at all
    uint8_t reference = 0;            // shared by the parts of one long text
};

// One SMS-SUBMIT as AT+CMGS takes it in PDU mode: the hex digits, and the length the
// command names (octets after the centre address).
struct SmsPdu {
    std::string hex;
    int tpduLength = 0;
};

struct SmsEncoding {
    std::vector<SmsPdu> parts;
    std::string error;  // empty when parts holds the message
    bool ok() const { return error.empty(); }
};

inline constexpr const char* kBadNumberText = "号码格式不正确";
inline constexpr const char* kBadCentreText = "短信中心号码格式不正确";
inline constexpr const char* kTextTooLongText = "短信内容过长";

SmsEncoding EncodeSmsSubmit(std::string_view number, std::string_view utf8Text,
                            const SmsSubmitOptions& options = {});

// The UTF-16 text cut where the parts of a long message end; a surrogate pair is never
// cut. A text that fits one message is one part.
std::vector<std::u16string> SplitForSms(std::u16string_view text);

}  // namespace vth
