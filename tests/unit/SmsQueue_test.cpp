#include <gtest/gtest.h>

#include "alarm/SmsQueue.h"

using namespace vth;

namespace {

SmsMessage msg(int n) {
    return {"1380013800" + std::to_string(n % 10), "报警" + std::to_string(n)};
}

}  // namespace

TEST(SmsQueue, AFullQueueDropsTheOldestAndCountsIt) {
    SmsQueue q(3);
    for (int i = 1; i <= 5; ++i) q.push(msg(i));
    EXPECT_EQ(q.size(), 3u);
    EXPECT_EQ(q.dropped(), 2u);
    std::vector<std::string> left;
    while (const auto e = q.front()) {
        left.push_back(e->message.text);
        ASSERT_TRUE(q.pop(e->id));
    }
    EXPECT_EQ(left, (std::vector<std::string>{"报警3", "报警4", "报警5"}));
    EXPECT_EQ(q.dropped(), 2u);  // sending is no dropping
}

TEST(SmsQueue, AnEntryThatGaveWayIsNeitherPoppedNorRefused) {
    SmsQueue q(2);
    q.push(msg(1));
    const auto sending = q.front();
    ASSERT_TRUE(sending);
    EXPECT_EQ(q.refuse(sending->id), 1);
    EXPECT_EQ(q.refuse(sending->id), 2);
    q.push(msg(2));
    q.push(msg(3));  // the one being sent gives way meanwhile
    EXPECT_FALSE(q.pop(sending->id));
    EXPECT_EQ(q.refuse(sending->id), 0);
    EXPECT_EQ(q.size(), 2u);
    EXPECT_EQ(q.front()->message.text, "报警2");
    EXPECT_EQ(q.front()->refusals, 0);
}

TEST(SmsQueue, ZeroCapacityKeepsNothing) {
    SmsQueue q(0);
    q.push(msg(1));
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.dropped(), 1u);
    EXPECT_FALSE(q.pop(1));
}
