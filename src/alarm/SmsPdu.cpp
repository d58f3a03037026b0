#include "alarm/SmsPdu.h"

#include "alarm/Utf16Text.h"

namespace vth {

namespace {

void appendOctet(std::string& hex, unsigned v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[(v >> 4) & 0x0F];
    hex += kDigits[v & 0x0F];
}

// Digits in swapped pairs, an odd count padded with F.
void appendSemiOctets(std::string& hex, const std::string& digits) {
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        hex += i + 1 < digits.size() ? digits[i + 1] : 'F';
        hex += digits[i];
    }
}

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

}  // namespace

std::optional<SmsAddress> ParsePhoneNumber(std::string_view text) {
    SmsAddress a;
    bool first = true;
    for (const char c : text) {
        if (c == ' ' || c == '-')
            continue;
        if (c == '+' && first && a.type == kUnknownNumber) {
            a.type = kInternationalNumber;
            continue;
        }
        first = false;
        if (c < '0' || c > '9')
            return std::nullopt;
        a.digits += c;
    }
    if (a.digits.empty() || a.digits.size() > kMaxAddressDigits)
        return std::nullopt;
    return a;
}

std::vector<std::u16string> SplitForSms(std::u16string_view text) {
    if (text.size() <= kUcs2SingleUnits)
        return {std::u16string(text)};
    std::vector<std::u16string> parts;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t n = std::min(kUcs2PartUnits, text.size() - at);
        if (at + n < text.size() && isHighSurrogate(text[at + n - 1]))
            --n;
        parts.emplace_back(text.substr(at, n));
        at += n;
    }
    return parts;
}

SmsEncoding EncodeSmsSubmit(std::string_view number, std::string_view utf8Text,
                            const SmsSubmitOptions& options) {
    SmsEncoding out;
    const auto to = ParsePhoneNumber(number);
    if (!to) {
        out.error = kBadNumberText;
        return out;
    }
    std::string centre;
    if (options.centre.empty()) {
        centre = "00";
    } else {
        const auto sc = ParsePhoneNumber(options.centre);
        if (!sc) {
            out.error = kBadCentreText;
            return out;
        }
        // The centre's length counts octets, its type octet included.
        appendOctet(centre, 1 + (sc->digits.size() + 1) / 2);
        appendOctet(centre, sc->type);
        appendSemiOctets(centre, sc->digits);
    }

    const std::vector<std::u16string> parts = SplitForSms(Utf8ToUtf16(utf8Text));
    if (parts.size() > kMaxSmsParts) {
        out.error = kTextTooLongText;
        return out;
    }
    const bool concatenated = parts.size() > 1;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string tpdu;
        // SMS-SUBMIT; bit 4 says a relative validity follows, bit 6 that a header does.
        appendOctet(tpdu, 0x01 | (options.validity ? 0x10 : 0) | (concatenated ? 0x40 : 0));
        appendOctet(tpdu, 0x00);  // message reference: the modem sets its own
        appendOctet(tpdu, static_cast<unsigned>(to->digits.size()));
        appendOctet(tpdu, to->type);
        appendSemiOctets(tpdu, to->digits);
        appendOctet(tpdu, 0x00);  // protocol: plain short message
        appendOctet(tpdu, kDcsUcs2);
        if (options.validity)
            appendOctet(tpdu, *options.validity);
        const std::size_t udhOctets = concatenated ? 6 : 0;
        appendOctet(tpdu, static_cast<unsigned>(udhOctets + 2 * parts[i].size()));
        if (concatenated) {
            // Header length 5; element 0x00 (concatenation, 8-bit reference) of length 3.
            appendOctet(tpdu, 0x05);
            appendOctet(tpdu, 0x00);
            appendOctet(tpdu, 0x03);
            appendOctet(tpdu, options.reference);
            appendOctet(tpdu, static_cast<unsigned>(parts.size()));
            appendOctet(tpdu, static_cast<unsigned>(i + 1));
        }
        for (const char16_t u : parts[i]) {
            appendOctet(tpdu, u >> 8);
            appendOctet(tpdu, u & 0xFF);
        }
        out.parts.push_back({centre + tpdu, static_cast<int>(tpdu.size() / 2)});
    }
    return out;
}

}  // namespace vth
