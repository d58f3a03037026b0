// Headless mode's lines for lasting conditions: one when a condition begins, one when it
// ends, nothing for the retries in between.
#include "app/ConsoleNotifier.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace vth;

namespace {

// A console notifier writing to a temporary file, and the lines it wrote.
class Console {
public:
    Console() : m_file(std::tmpfile(), &std::fclose), m_notifier(m_file.get()) {}
    bool ok() const { return m_file != nullptr; }
    ConsoleNotifier& operator*() { return m_notifier; }
    ConsoleNotifier* operator->() { return &m_notifier; }

    // Every line written so far, without its time stamp (which must be there).
    std::vector<std::string> lines() {
        std::fflush(m_file.get());
        std::rewind(m_file.get());
        std::vector<std::string> out;
        char buf[512];
        static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
        while (std::fgets(buf, sizeof buf, m_file.get())) {
            std::string line(buf);
            EXPECT_EQ(line.back(), '\n') << line;
            line.pop_back();
            std::smatch m;
            EXPECT_TRUE(std::regex_search(line, m, stamp)) << line;
            out.push_back(m.empty() ? line : m.suffix().str());
        }
        std::fseek(m_file.get(), 0, SEEK_END);
        return out;
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    ConsoleNotifier m_notifier;
};

using Lines = std::vector<std::string>;

TEST(ConsoleNotifier, ARaisedConditionPrintsOnceAndItsEndOnce) {
    Console console;
    ASSERT_TRUE(console.ok());
    console->raiseCondition(Condition::StorageFailing, "数据保存失败，正在重试");
    console->raiseCondition(Condition::StorageFailing, "数据保存失败，正在重试");
    console->raiseCondition(Condition::StorageFailing, "其他文字");
    EXPECT_EQ(console.lines(), (Lines{"condition: 数据保存失败，正在重试"}));

    console->clearCondition(Condition::StorageFailing, "数据保存已恢复");
    console->clearCondition(Condition::StorageFailing, "数据保存已恢复");
    EXPECT_EQ(console.lines(),
              (Lines{"condition: 数据保存失败，正在重试", "recovered: 数据保存已恢复"}));

    // Raised again after its end: news again.
    console->raiseCondition(Condition::StorageFailing, "数据保存失败，正在重试");
    EXPECT_EQ(console.lines().back(), "condition: 数据保存失败，正在重试");
    EXPECT_EQ(console.lines().size(), 3u);
}

TEST(ConsoleNotifier, EndsWithoutTextAndEndsOfInactiveConditions) {
    struct Case {
        const char* clearText;
        Lines want;
    };
    const Case cases[] = {
        {"通信端口已恢复连接", {"condition: 通信端口连接中断", "recovered: 通信端口已恢复连接"}},
        {"", {"condition: 通信端口连接中断", "condition cleared"}},
    };
    for (const Case& c : cases) {
        Console console;
        ASSERT_TRUE(console.ok());
        console->clearCondition(Condition::PortLost, c.clearText);  // never raised: no line
        console->raiseCondition(Condition::PortLost, "通信端口连接中断");
        console->clearCondition(Condition::PortLost, c.clearText);
        EXPECT_EQ(console.lines(), c.want) << "clear text '" << c.clearText << "'";
    }
}

TEST(ConsoleNotifier, ConditionsAreIndependent) {
    Console console;
    ASSERT_TRUE(console.ok());
    console->raiseCondition(Condition::PortLost, "端口中断");
    console->raiseCondition(Condition::BackupUnwritable, "备份库无法写入");
    console->raiseCondition(Condition::PortLost, "端口中断");
    console->clearCondition(Condition::BackupUnwritable, "备份库已恢复");
    console->raiseCondition(Condition::PortLost, "端口中断");
    EXPECT_EQ(console.lines(),
              (Lines{"condition: 端口中断", "condition: 备份库无法写入", "recovered: 备份库已恢复"}));
}

// The link's threads raise the same condition at the same moment: still one line.
TEST(ConsoleNotifier, ConcurrentRaisesPrintOneLine) {
    Console console;
    ASSERT_TRUE(console.ok());
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 50; ++k)
                console->raiseCondition(Condition::StorageFailing, "数据保存失败");
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(console.lines(), (Lines{"condition: 数据保存失败"}));
}

TEST(ConsoleNotifier, AlarmStartsAndEndsAreLinesRepeatsAndAcknowledgementsAreNot) {
    Console console;
    ASSERT_TRUE(console.ok());
    AlarmNotice limit;
    limit.pointId = 7;
    limit.pointName = "冷库一";
    limit.event = "温度上限报警";
    limit.deviation = "1.5/Normal";
    limit.temperature = 31.5f;
    limit.humidity = 50.0f;
    AlarmNotice comm;
    comm.pointId = 7;
    comm.pointName = "冷库一";
    comm.kind = AlarmKind::CommFault;
    comm.event = "通信故障报警";

    AlarmListener& listener = *console;
    listener.onAlarmStarted(limit);
    listener.onAlarmRepeated(limit);
    listener.onAlarmsAcknowledged({limit});
    limit.event = "温度报警解除";
    limit.deviation.clear();
    limit.temperature = 25.0f;
    listener.onAlarmEnded(limit);
    listener.onAlarmStarted(comm);
    comm.event = "通信恢复";
    listener.onAlarmEnded(comm);
    listener.onAlarmsReset();
    EXPECT_EQ(console.lines(), (Lines{"alarm: node 7 冷库一 温度上限报警 31.5/50.0 1.5/Normal",
                                      "alarm end: node 7 冷库一 温度报警解除 25.0/50.0",
                                      "alarm: node 7 冷库一 通信故障报警",
                                      "alarm end: node 7 冷库一 通信恢复",
                                      "alarms off: live alarms switched off"}));
}

}  // namespace
