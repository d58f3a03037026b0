#include "app/ConditionBoard.h"

#include <gtest/gtest.h>

using namespace vth;
using namespace std::chrono_literals;

namespace {

using Clock = ConditionBoard::Clock;
const Clock::time_point t0 = Clock::time_point{} + 1000s;

std::string joined(std::initializer_list<const char*> texts) {
    std::string out;
    for (const char* t : texts) {
        if (!out.empty())
            out += ConditionBoard::kSeparator;
        out += t;
    }
    return out;
}

TEST(ConditionBoard, ARaiseIsNewsOnlyWhileTheConditionIsNotActive) {
    ConditionBoard b;
    EXPECT_TRUE(b.raise(Condition::StorageFailing, "数据保存失败"));
    EXPECT_FALSE(b.raise(Condition::StorageFailing, "数据保存失败"));
    EXPECT_FALSE(b.raise(Condition::StorageFailing, "另一段文字"));
    // The first text stays: a repeated raise changes nothing.
    EXPECT_EQ(b.statusText(t0), "数据保存失败");
    EXPECT_TRUE(b.active(Condition::StorageFailing));
    EXPECT_FALSE(b.active(Condition::PortLost));

    EXPECT_FALSE(b.clear(Condition::PortLost));  // never raised
    EXPECT_TRUE(b.clear(Condition::StorageFailing));
    EXPECT_FALSE(b.clear(Condition::StorageFailing));
    EXPECT_EQ(b.statusText(t0), "");
    EXPECT_TRUE(b.raise(Condition::StorageFailing, "数据保存失败"));
}

TEST(ConditionBoard, ActiveConditionsShowNewestFirst) {
    ConditionBoard b;
    b.raise(Condition::BackupUnwritable, "备份失败");
    b.raise(Condition::PortLost, "端口中断");
    b.raise(Condition::StorageFailing, "保存失败");
    EXPECT_EQ(b.statusText(t0), joined({"保存失败", "端口中断", "备份失败"}));
    b.clear(Condition::PortLost);
    EXPECT_EQ(b.statusText(t0), joined({"保存失败", "备份失败"}));
    // Raised again it is the newest.
    b.raise(Condition::PortLost, "端口中断");
    EXPECT_EQ(b.statusText(t0), joined({"端口中断", "保存失败", "备份失败"}));
    // A condition without text takes no place in the line.
    ConditionBoard quiet;
    quiet.raise(Condition::PortLost, "");
    quiet.raise(Condition::BackupUnwritable, "备份失败");
    EXPECT_EQ(quiet.statusText(t0), "备份失败");
}

TEST(ConditionBoard, ARecoveryNoteStaysUntilItsTimeThenGoes) {
    ConditionBoard b;
    b.raise(Condition::BackupUnwritable, "备份失败");
    b.raise(Condition::StorageFailing, "保存失败");
    EXPECT_EQ(b.nextExpiry(t0), std::nullopt);

    ASSERT_TRUE(b.clear(Condition::StorageFailing, "保存已恢复", t0 + 10s));
    EXPECT_FALSE(b.active(Condition::StorageFailing));
    EXPECT_EQ(b.statusText(t0), joined({"保存已恢复", "备份失败"}));
    EXPECT_EQ(b.nextExpiry(t0), t0 + 10s);
    EXPECT_EQ(b.statusText(t0 + 10s - 1ms), joined({"保存已恢复", "备份失败"}));
    EXPECT_EQ(b.statusText(t0 + 10s), "备份失败");
    EXPECT_EQ(b.nextExpiry(t0 + 10s), std::nullopt);

    // A newer note comes first and the earlier expiry is the next change.
    ASSERT_TRUE(b.clear(Condition::BackupUnwritable, "备份已恢复", t0 + 5s));
    b.raise(Condition::StorageFailing, "保存失败");  // withdraws nothing of the backup
    EXPECT_EQ(b.statusText(t0), joined({"保存失败", "备份已恢复"}));
    EXPECT_EQ(b.nextExpiry(t0), t0 + 5s);
}

TEST(ConditionBoard, RaisingAgainWithdrawsTheRecoveryNote) {
    ConditionBoard b;
    b.raise(Condition::StorageFailing, "保存失败");
    b.clear(Condition::StorageFailing, "保存已恢复", t0 + 10s);
    ASSERT_TRUE(b.raise(Condition::StorageFailing, "保存失败"));
    EXPECT_EQ(b.statusText(t0), "保存失败");
    EXPECT_EQ(b.nextExpiry(t0), std::nullopt);
    // A clear without a note leaves nothing behind, not even the older note.
    b.clear(Condition::StorageFailing, "保存已恢复", t0 + 10s);
    b.raise(Condition::StorageFailing, "保存失败");
    b.clear(Condition::StorageFailing);
    EXPECT_EQ(b.statusText(t0), "");
}

TEST(ConditionBoard, ClearingAnInactiveConditionLeavesNoNote) {
    ConditionBoard b;
    EXPECT_FALSE(b.clear(Condition::BackupUnwritable, "备份已恢复", t0 + 10s));
    EXPECT_EQ(b.statusText(t0), "");
    EXPECT_EQ(b.nextExpiry(t0), std::nullopt);
}

}  // namespace
