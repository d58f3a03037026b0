#include "SmsPduDecoder.h"

#include <vector>

#include "alarm/Utf16Text.h"

namespace vth {

namespace {

// GSM 03.38 default alphabet; 0x1B (escape to the extension table) reads as a space.
// clang-format off
constexpr char16_t kGsm7[128] = {
    u'@', u'£', u'$', u'¥', u'è', u'é', u'ù', u'ì', u'ò', u'Ç', u'\n', u'Ø', u'ø', u'\r', u'Å', u'å',
    u'Δ', u'_', u'Φ', u'Γ', u'Λ', u'Ω', u'Π', u'Ψ', u'Σ', u'Θ', u'Ξ', u' ', u'Æ', u'æ', u'ß', u'É',
    u' ', u'!', u'"', u'#', u'¤', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'¡', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'Ä', u'Ö', u'Ñ', u'Ü', u'§',
    u'¿', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'ä', u'ö', u'ñ', u'ü', u'à',
};
// clang-format on

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

class Reader {
public:
    explicit Reader(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    bool take(std::size_t n) const { return m_at + n <= m_bytes.size(); }
    uint8_t octet() { return m_bytes[m_at++]; }
    std::size_t at() const { return m_at; }
    std::size_t left() const { return m_bytes.size() - m_at; }
    const uint8_t* here() const { return m_bytes.data() + m_at; }
    void skip(std::size_t n) { m_at += n; }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
    std::size_t m_at = 0;
};

// Swapped semi-octets; an F ends the digits.
bool readDigits(Reader& r, std::size_t octets, std::size_t maxDigits, std::string& out) {
    for (std::size_t i = 0; i < octets; ++i) {
        const uint8_t b = r.octet();
        for (const int nibble : {b & 0x0F, b >> 4}) {
            if (nibble == 0x0F)
                continue;
            if (nibble > 9 || out.size() >= maxDigits)
                return false;
            out += static_cast<char>('0' + nibble);
        }
    }
    return true;
}

std::string withType(uint8_t type, const std::string& digits) {
    return ((type & 0x70) == 0x10 ? "+" : "") + digits;
}

std::string unpack7bit(const uint8_t* data, std::size_t septets, std::size_t skipSeptets) {
    std::u16string text;
    for (std::size_t i = skipSeptets; i < septets; ++i) {
        const std::size_t bit = i * 7;
        const std::size_t byte = bit / 8;
        const unsigned shift = bit % 8;
        unsigned v = data[byte] >> shift;
        if (shift > 1)
            v |= data[byte + 1] << (8 - shift);
        text += kGsm7[v & 0x7F];
    }
    return Utf16ToUtf8(text);
}

}  // namespace

std::optional<DecodedSubmit> DecodeSmsSubmit(std::string_view hex, std::string& error) {
    const auto fail = [&](const char* why) -> std::optional<DecodedSubmit> {
        error = why;
        return std::nullopt;
    };
    if (hex.size() % 2 != 0)
        return fail("odd number of hex digits");
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return fail("not a hex digit");
        bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    Reader r(std::move(bytes));
    DecodedSubmit d;

    if (!r.take(1))
        return fail("no centre address");
    const uint8_t centreLength = r.octet();
    if (centreLength > 0) {
        if (centreLength > 11 || !r.take(centreLength))
            return fail("bad centre address");
        const uint8_t type = r.octet();
        std::string digits;
        if (!readDigits(r, centreLength - 1u, 20, digits))
            return fail("bad centre digits");
        d.centre = withType(type, digits);
    }
    const std::size_t tpduStart = r.at();

    if (!r.take(3))
        return fail("truncated header");
    d.firstOctet = r.octet();
    if ((d.firstOctet & 0x03) != 0x01)
        return fail("not an SMS-SUBMIT");
    d.messageReference = r.octet();
    const uint8_t digitCount = r.octet();
    if (digitCount == 0 || digitCount > 20 || !r.take(1 + (digitCount + 1u) / 2))
        return fail("bad destination address");
    d.numberType = r.octet();
    if ((d.numberType & 0x70) == 0x50)
        return fail("alphanumeric destination");
    std::string digits;
    if (!readDigits(r, (digitCount + 1u) / 2, digitCount, digits) || digits.size() != digitCount)
        return fail("bad destination digits");
    d.number = withType(d.numberType, digits);

    if (!r.take(2))
        return fail("truncated header");
    d.protocol = r.octet();
    d.coding = r.octet();
    switch ((d.firstOctet >> 3) & 0x03) {
        case 0x02:
            if (!r.take(1))
                return fail("truncated validity");
            d.validity = r.octet();
            break;
        case 0x01:
        case 0x03:
            if (!r.take(7))
                return fail("truncated validity");
            r.skip(7);
            break;
        default:
            break;
    }

    enum class Alphabet { Gsm7, Eight, Ucs2 } alphabet;
    if ((d.coding & 0xC0) == 0x00) {
        const int a = (d.coding >> 2) & 0x03;
        if (a == 3)
            return fail("reserved alphabet");
        alphabet = a == 0 ? Alphabet::Gsm7 : a == 1 ? Alphabet::Eight : Alphabet::Ucs2;
    } else if ((d.coding & 0xF0) == 0xF0) {
        alphabet = (d.coding & 0x04) ? Alphabet::Eight : Alphabet::Gsm7;
    } else {
        return fail("unsupported data coding");
    }

    if (!r.take(1))
        return fail("no user data length");
    const uint8_t udl = r.octet();
    const std::size_t udOctets = alphabet == Alphabet::Gsm7 ? (udl * 7u + 7) / 8 : udl;
    if (r.left() != udOctets)
        return fail(r.left() < udOctets ? "user data shorter than its length"
                                        : "octets after the user data");
    const uint8_t* ud = r.here();

    std::size_t headerOctets = 0;
    if (d.firstOctet & 0x40) {
        if (udOctets < 1 || ud[0] + 1u > udOctets)
            return fail("bad user data header");
        headerOctets = ud[0] + 1u;
        for (std::size_t i = 1; i + 1 < headerOctets;) {
            const uint8_t iei = ud[i];
            const uint8_t len = ud[i + 1];
            if (i + 2 + len > headerOctets)
                return fail("bad header element");
            const uint8_t* v = ud + i + 2;
            if (iei == 0x00 && len == 3)
                d.concat = SmsConcat{v[0], v[1], v[2]};
            else if (iei == 0x08 && len == 4)
                d.concat = SmsConcat{static_cast<unsigned>(v[0] << 8 | v[1]), v[2], v[3]};
            i += 2 + len;
        }
        if (d.concat && (d.concat->total == 0 || d.concat->sequence == 0 ||
                         d.concat->sequence > d.concat->total))
            return fail("bad concatenation header");
    }

    switch (alphabet) {
        case Alphabet::Gsm7:
            d.text = unpack7bit(ud, udl, (headerOctets * 8 + 6) / 7);
            break;
        case Alphabet::Eight: {
            std::u16string latin1(ud + headerOctets, ud + udOctets);
            d.text = Utf16ToUtf8(latin1);
            break;
        }
        case Alphabet::Ucs2: {
            if ((udOctets - headerOctets) % 2 != 0)
                return fail("odd UCS-2 length");
            std::u16string units;
            for (std::size_t i = headerOctets; i < udOctets; i += 2)
                units += static_cast<char16_t>(ud[i] << 8 | ud[i + 1]);
            d.text = Utf16ToUtf8(units);
            break;
        }
    }
    d.tpduLength = static_cast<int>(r.size() - tpduStart);
    return d;
}

}  // namespace vth
