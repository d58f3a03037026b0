#include <gtest/gtest.h>

#include <string>

#include "SmsPduDecoder.h"

using namespace vth;

namespace {

struct Published {
    const char* what;
    const char* hex;
    const char* centre;
    const char* number;
    const char* text;
    int length;
};

// Copied from where they were published.
const Published kPublished[] = {
    // Lars Pettersson's PDU primer: "hellohello" in the GSM 7-bit alphabet.
    {"7-bit text", "0011000B916407281553F80000AA0AE8329BFD4697D9EC37", "", "+46708251358",
     "hellohello", 23},
    // Huawei MU509 AT manual: 华为 in UCS-2 to 13901000453, centre 13902900 in the PDU.
    {"UCS-2, national centre", "05A13109920081000B813109010054F3001804534E4E3A", "13902900",
     "13901000453", "华为", 17},
    {"UCS-2, modem's centre", "0081000B813109010054F3001804534E4E3A", "", "13901000453", "华为",
     17},
    // Neoway N11 AT manual.
    {"UCS-2 hello", "0891683108705505F001000B813124819396F300080A00680065006C006C006F",
     "+8613800755500", "13421839693", "hello", 23},
};

}  // namespace

TEST(SmsPduDecoder, ReadsThePublishedExamples) {
    for (const Published& p : kPublished) {
        SCOPED_TRACE(p.what);
        std::string error;
        const auto d = DecodeSmsSubmit(p.hex, error);
        ASSERT_TRUE(d) << error;
        EXPECT_EQ(d->centre, p.centre);
        EXPECT_EQ(d->number, p.number);
        EXPECT_EQ(d->text, p.text);
        EXPECT_EQ(d->tpduLength, p.length);
        EXPECT_FALSE(d->concat);
    }
}

TEST(SmsPduDecoder, ReadsTheValidityAndTheConcatenationHeader) {
    std::string error;
    // 7-bit "hellohello" behind a header 05 00 03 07 02 01: one fill bit after the
    // header's 6 octets, so the first septet starts at bit 49 (packed by hand).
    const auto d =
        DecodeSmsSubmit("0051000B916407281553F80000AA11050003070201D06536FB8D2EB3D96F", error);
    ASSERT_TRUE(d) << error;
    ASSERT_TRUE(d->validity);
    EXPECT_EQ(*d->validity, 0xAA);
    ASSERT_TRUE(d->concat);
    EXPECT_EQ(d->concat->reference, 7u);
    EXPECT_EQ(d->concat->total, 2u);
    EXPECT_EQ(d->concat->sequence, 1u);
    EXPECT_EQ(d->text, "hellohello");
}

TEST(SmsPduDecoder, RefusesMalformedPdus) {
    struct Case {
        const char* what;
        const char* hex;
    };
    const Case cases[] = {
        {"empty", ""},
        {"odd digit count", "0001000B813124819396F300080A00680065006C006C006"},
        {"not hex", "0001000B813124819396F300080A00680065006C006C00GF"},
        {"an SMS-DELIVER", "0000000B813124819396F300080A00680065006C006C006F"},
        {"user data cut short", "0001000B813124819396F300080A00680065006C006C"},
        {"octets after the user data", "0001000B813124819396F300080A00680065006C006C006F00"},
        {"odd UCS-2 octets", "0001000B813124819396F3000803006800"},
        {"no destination digits", "00010000810008020068"},
        {"pad inside the number", "0001000B8131F4819396F300080A00680065006C006C006F"},
        {"header longer than the data", "0041000B813124819396F30008020900"},
        {"part number past the total", "0041000B813124819396F30008080500030102030068"},
        {"centre longer than the PDU", "0C91"},
        {"reserved alphabet", "0001000B813124819396F3000C0A00680065006C006C006F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(DecodeSmsSubmit(c.hex, error));
        EXPECT_FALSE(error.empty());
    }
}
