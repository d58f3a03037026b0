#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alarm/AtLineReader.h"

using namespace vth;

namespace {

// What the reader made of a byte stream: lines, and "<prompt>" where a prompt was taken
// once the lines before it had been read.
std::vector<std::string> readAll(const std::vector<std::string>& chunks) {
    AtLineReader reader;
    std::vector<std::string> seen;
    for (const std::string& chunk : chunks) {
        reader.feed({reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()});
        while (auto line = reader.nextLine()) seen.push_back(*line);
        if (reader.takePrompt())
            seen.push_back("<prompt>");
    }
    return seen;
}

}  // namespace

TEST(AtLineReader, EverySplitOfAnExchangeReadsTheSame) {
    // An echoing modem: the command and the prompt; then, once the PDU is written, its
    // echo and the network's answer.
    const std::string toPrompt = "AT+CMGS=23\r\r\n> ";
    const std::string pdu = "0001000B813124819396F300080A00680065006C006C006F\x1A";
    const std::string answer = pdu + "\r\n+CMGS: 12\r\n\r\nOK\r\n";
    const std::vector<std::string> expected = {"AT+CMGS=23", "<prompt>", pdu, "+CMGS: 12", "OK"};
    ASSERT_EQ(readAll({toPrompt, answer}), expected);
    for (std::size_t cut = 1; cut < toPrompt.size(); ++cut) {
        SCOPED_TRACE("prompt cut at " + std::to_string(cut));
        EXPECT_EQ(readAll({toPrompt.substr(0, cut), toPrompt.substr(cut), answer}), expected);
    }
    for (std::size_t cut = 1; cut < answer.size(); ++cut) {
        SCOPED_TRACE("answer cut at " + std::to_string(cut));
        EXPECT_EQ(readAll({toPrompt, answer.substr(0, cut), answer.substr(cut)}), expected);
    }
    std::vector<std::string> bytes;
    for (const char c : toPrompt + answer) bytes.emplace_back(1, c);
    EXPECT_EQ(readAll(bytes), expected);
}

TEST(AtLineReader, PromptWaitsForTheLinesBeforeItAndIsTakenOnce) {
    AtLineReader reader;
    const std::string s = "\r\nRING\r\n> ";
    reader.feed({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
    EXPECT_FALSE(reader.takePrompt());  // "RING" is still unread
    EXPECT_EQ(reader.nextLine(), "RING");
    EXPECT_TRUE(reader.takePrompt());
    EXPECT_FALSE(reader.takePrompt());
    EXPECT_EQ(reader.nextLine(), std::nullopt);
    // A '>' inside a line is no prompt.
    const std::string t = "+CSCA: \"a>b\"";
    reader.feed({reinterpret_cast<const uint8_t*>(t.data()), t.size()});
    EXPECT_FALSE(reader.takePrompt());
    reader.clear();
    EXPECT_EQ(reader.nextLine(), std::nullopt);
}

TEST(AtLineReader, NoiseWithoutLineEndsIsNotHoarded) {
    AtLineReader reader;
    const std::string noise(3 * AtLineReader::kMaxLine + 5, 'x');
    const std::string tail = "\r\nOK\r\n";
    reader.feed({reinterpret_cast<const uint8_t*>(noise.data()), noise.size()});
    reader.feed({reinterpret_cast<const uint8_t*>(tail.data()), tail.size()});
    const auto first = reader.nextLine();
    ASSERT_TRUE(first);
    EXPECT_LE(first->size(), AtLineReader::kMaxLine);
    EXPECT_EQ(reader.nextLine(), "OK");
}

TEST(AtLineReader, ClassifiesFinalResults) {
    using K = AtFinal::Kind;
    struct Case {
        const char* line;
        K kind;
        int code;
    };
    const Case cases[] = {
        {"OK", K::Ok, -1},
        {"ERROR", K::Error, -1},
        {"+CMS ERROR: 500", K::CmsError, 500},
        {"+CMS ERROR:38", K::CmsError, 38},
        {"+CME ERROR: 10", K::CmeError, 10},
        {"+CMS ERROR: SMSC address unknown", K::CmsError, -1},
        {"+CMGS: 12", K::None, -1},
        {"OKAY", K::None, -1},
        {"ok", K::None, -1},
        {"AT", K::None, -1},
        {"", K::None, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const AtFinal f = ClassifyAtLine(c.line);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.code, c.code);
    }
}
