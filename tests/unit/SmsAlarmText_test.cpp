#include <gtest/gtest.h>

#include "alarm/SmsAlarmText.h"
#include "support/LocalTime.h"

using namespace vth;

TEST(SmsAlarmText, NamesStationPointEventValuesAndTime) {
    AlarmNotice limits;
    limits.pointId = 3;
    limits.pointName = "冷库A";
    limits.event = "温度上限报警";
    limits.temperature = 35.24f;
    limits.humidity = 60.06f;
    limits.time = test::local(2024, 5, 1, 12, 0, 5);

    AlarmNotice comm = limits;
    comm.kind = AlarmKind::CommFault;
    comm.event = "通信故障报警";
    comm.temperature = kNoValue;
    comm.humidity = kNoValue;

    AlarmNotice unnamed = limits;
    unnamed.pointName.clear();
    unnamed.event = "湿度下限报警";
    unnamed.temperature = -5.0f;
    unnamed.humidity = 9.96f;

    struct Case {
        const char* what;
        AlarmNotice notice;
        const char* station;
        int reminder;
        const char* text;
    };
    const Case cases[] = {
        {"start", limits, "冷库监测", 0,
         "【冷库监测】测点3(冷库A) 温度上限报警，温度35.2℃，湿度60.1%RH，2024-05-01 12:00:05"},
        {"second reminder", limits, "冷库监测", 2,
         "【冷库监测】测点3(冷库A) 温度上限报警持续（第2次提醒），温度35.2℃，湿度60.1%RH，"
         "2024-05-01 12:00:05"},
        {"communication fault has no values", comm, "冷库监测", 0,
         "【冷库监测】测点3(冷库A) 通信故障报警，2024-05-01 12:00:05"},
        {"no station, no point name", unnamed, "", 0,
         "测点3 湿度下限报警，温度-5.0℃，湿度10.0%RH，2024-05-01 12:00:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SmsAlarmText(c.notice, c.station, c.reminder), c.text);
    }
}
