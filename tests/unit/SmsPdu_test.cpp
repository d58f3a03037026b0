#include <gtest/gtest.h>

#include <string>

#include "SmsPduDecoder.h"
#include "alarm/SmsPdu.h"
#include "alarm/Utf16Text.h"

using namespace vth;

namespace {

// PDUs as modem manuals and tutorials publish them, copied from there digit by digit.
struct Published {
    const char* what;
    const char* number;
    const char* text;
    const char* centre;
    std::optional<uint8_t> validity;
    const char* hex;
    int length;
};

const Published kPublished[] = {
    // Neoway N11 AT manual: "hello" in UCS-2 to 13421839693, the modem's own centre.
    {"national number, no centre", "13421839693", "hello", "", std::nullopt,
     "0001000B813124819396F300080A00680065006C006C006F", 23},
    // The same manual, with China Unicom's centre +8613800755500 in the PDU.
    {"international centre", "13421839693", "hello", "+8613800755500", std::nullopt,
     "0891683108705505F001000B813124819396F300080A00680065006C006C006F", 23},
    // A widely copied Chinese tutorial: 工作愉快！ to +8613602433649 through centre
    // +8613800200500, validity octet 00.
    {"Chinese text, international number", "+8613602433649", "工作愉快！", "+8613800200500",
     uint8_t{0x00}, "0891683108200005F011000D91683106423346F90008000A5DE54F5C61095FEBFF01", 25},
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

TEST(SmsPdu, EncodesThePublishedExamplesDigitForDigit) {
    for (const Published& p : kPublished) {
        SCOPED_TRACE(p.what);
        SmsSubmitOptions options;
        options.centre = p.centre;
        options.validity = p.validity;
        const SmsEncoding e = EncodeSmsSubmit(p.number, p.text, options);
        ASSERT_TRUE(e.ok()) << e.error;
        ASSERT_EQ(e.parts.size(), 1u);
        EXPECT_EQ(e.parts[0].hex, p.hex);
        EXPECT_EQ(e.parts[0].tpduLength, p.length);
    }
}

TEST(SmsPdu, PhoneNumbersAreDigitsWithAnOptionalPlus) {
    struct Case {
        const char* text;
        std::optional<SmsAddress> expected;
    };
    const Case cases[] = {
        {"+8613800138000", SmsAddress{kInternationalNumber, "8613800138000"}},
        {"13800138000", SmsAddress{kUnknownNumber, "13800138000"}},
        {" 138-0013 8000 ", SmsAddress{kUnknownNumber, "13800138000"}},
        {"+ 86 138", SmsAddress{kInternationalNumber, "86138"}},
        {"12345678901234567890", SmsAddress{kUnknownNumber, "12345678901234567890"}},
        {"123456789012345678901", std::nullopt},  // 21 digits
        {"", std::nullopt},
        {"+", std::nullopt},
        {"++86", std::nullopt},
        {"86+13", std::nullopt},
        {"138o0138000", std::nullopt},
        {"*123#", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = ParsePhoneNumber(c.text);
        ASSERT_EQ(a.has_value(), c.expected.has_value());
        if (a) {
            EXPECT_EQ(a->type, c.expected->type);
            EXPECT_EQ(a->digits, c.expected->digits);
        }
    }
}

TEST(SmsPdu, RefusesWhatCannotBeAddressedOrSent) {
    EXPECT_EQ(EncodeSmsSubmit("13x", "hi").error, kBadNumberText);
    SmsSubmitOptions badCentre;
    badCentre.centre = "+86-138-abc";
    EXPECT_EQ(EncodeSmsSubmit("13800138000", "hi", badCentre).error, kBadCentreText);
    const std::string longest(kMaxSmsParts * kUcs2PartUnits, 'a');
    EXPECT_TRUE(EncodeSmsSubmit("10086", longest).ok());
    EXPECT_EQ(EncodeSmsSubmit("10086", longest + "a").error, kTextTooLongText);
}

TEST(SmsPdu, LongTextsAreCutAtPartSizesAndNeverInsideASurrogatePair) {
    const std::u16string clef = u"\U0001D11E";  // two UTF-16 units
    struct Case {
        const char* what;
        std::u16string text;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {"empty", u"", {0}},
        {"one message full", std::u16string(70, u'字'), {70}},
        {"one unit over", std::u16string(71, u'字'), {67, 4}},
        {"two parts full", std::u16string(134, u'字'), {67, 67}},
        {"three parts", std::u16string(135, u'字'), {67, 67, 1}},
        {"pair across the cut",
         std::u16string(66, u'字') + clef + std::u16string(10, u'字'),
         {66, 12}},
        {"pair just before the cut",
         std::u16string(65, u'字') + clef + std::u16string(10, u'字'),
         {67, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parts = SplitForSms(c.text);
        std::vector<std::size_t> sizes;
        std::u16string joined;
        for (const auto& p : parts) {
            sizes.push_back(p.size());
            joined += p;
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(joined, c.text);
    }
}

TEST(SmsPdu, PartsOfALongTextCarryTheConcatenationHeader) {
    // 100 characters: 67 and 33, each part behind the header 05 00 03 <ref> <total> <seq>.
    const std::string text = repeat("温", 50) + repeat("湿", 50);
    SmsSubmitOptions options;
    options.reference = 0x2A;
    options.validity = 0xA7;
    const SmsEncoding e = EncodeSmsSubmit("+8613800138000", text, options);
    ASSERT_TRUE(e.ok());
    ASSERT_EQ(e.parts.size(), 2u);
    // Centre length 00, first octet 51: SMS-SUBMIT, relative validity, header present.
    const std::string head = "0051000D91683108108300F00008A7";
    EXPECT_EQ(e.parts[0].hex.substr(0, head.size()), head);
    EXPECT_EQ(e.parts[1].hex.substr(0, head.size()), head);
    // User data length in octets: 6 for the header and 2 per character.
    EXPECT_EQ(e.parts[0].hex.substr(head.size(), 14), "8C0500032A0201");
    EXPECT_EQ(e.parts[1].hex.substr(head.size(), 14), "480500032A0202");
    EXPECT_EQ(e.parts[0].tpduLength, 14 + 1 + 140);
    EXPECT_EQ(e.parts[1].tpduLength, 14 + 1 + 72);

    std::string joined;
    for (std::size_t i = 0; i < e.parts.size(); ++i) {
        std::string error;
        const auto d = DecodeSmsSubmit(e.parts[i].hex, error);
        ASSERT_TRUE(d) << error;
        ASSERT_TRUE(d->concat);
        EXPECT_EQ(d->concat->reference, 0x2Au);
        EXPECT_EQ(d->concat->total, 2u);
        EXPECT_EQ(d->concat->sequence, i + 1);
        EXPECT_EQ(d->number, "+8613800138000");
        joined += d->text;
    }
    EXPECT_EQ(joined, text);
}

TEST(Utf16Text, ConvertsBothWaysAndReplacesWhatIsNoCharacter) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ascii", "AT+CMGS", u"AT+CMGS"},
        {"chinese", "温湿度", u"\u6E29\u6E7F\u5EA6"},
        {"degree sign", "35.2℃", u"35.2\u2103"},
        {"beyond the BMP", "\xF0\x9D\x84\x9E", u"\xD834\xDD1E"},
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"cut sequence", "a\xE6\xB8", u"a\uFFFD"},
        {"cut sequence then ascii", "\xE6\xB8z", u"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    }
    for (const std::string s : {"AT+CMGS", "温湿度", "35.2℃", "\xF0\x9D\x84\x9E"})
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
    EXPECT_EQ(Utf16ToUtf8(u"a\xD834z"), "a\xEF\xBF\xBDz");  // lone high surrogate
}
