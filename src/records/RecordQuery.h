#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "db/DbValue.h"

namespace vth {

inline constexpr const char* kQueryTimeOrderText =
    "请选择正确的查询时间!\n结束时间必须大于开始时间!";
inline constexpr const char* kQueryTimeOrderCaption = "注意";
inline constexpr const char* kQueryNoSingleText = "请在下拉框中选择监测点";
inline constexpr const char* kQueryNoCheckedText = "请在列表框中选择查询监测点！";
inline constexpr const char* kQueryCaption = "历史记录";
inline constexpr const char* kSelectorPromptText = "请选择监测点";
inline constexpr const char* kMainsSelectorText = "市电报警";

// The data page's modes; the alarm page has only the last two, numbered 0 and 1.
enum DataQueryMode { kCurrentPoint = 0, kSinglePoint = 1, kSeveralPoints = 2 };
enum AlarmQueryMode { kAlarmSinglePoint = 0, kAlarmSeveralPoints = 1 };

// What a query panel hands to its list's worker.
struct QueryRequest {
    int mode = 0;
    int pointId = 0;           // single modes
    std::vector<int> ids;      // several points, in list order
    bool allTime = false;
    std::string start, end;    // SaveTime texts, both ends included
};

// How a query's listing ended.
enum class QueryOutcome { Complete, Cancelled, NoConnection, StatementFailed };

// A statement with its values, ready for CAdoConnection.
struct BoundQuery {
    std::string sql;
    std::vector<DbValue> params;
};

// The data query of a request. The several-points form binds the checked IDs; with
// every one of the 255 rows checked it asks for all rows, as the list then names every
// point there is.
BoundQuery BuildDataQuery(const QueryRequest& request);
// The alarm query: exactly the events of the listed IDs (mains events are ID 0).
BoundQuery BuildAlarmQuery(const QueryRequest& request);

// The query panels' controls as read.
struct QueryPanelInput {
    int mode = 0;
    bool allTime = false;
    std::string start, end;      // the pickers, as SaveTime texts
    int singleEntry = 0;         // index in the single-point selector; 0 is the prompt
    std::vector<bool> checked;   // rows of the several-points list
    int currentPointId = 0;      // data page: the point the link serves
};

struct QueryPanelCheck {
    std::optional<QueryRequest> request;
    std::string message;  // when refused
    std::string caption;
};

// Data page: the time first, then the point choice. Row n of the list stands for ID n+1.
QueryPanelCheck CheckDataQueryPanel(const QueryPanelInput& input);
// Alarm page: the point choice first, then the time. Row n stands for ID n (row 0 the
// mains events); selector entry k for ID k-1.
QueryPanelCheck CheckAlarmQueryPanel(const QueryPanelInput& input);

// The time range a panel shows each time it slides out: data page from today 00:00:00,
// alarm page from 30 days back, both until now.
struct PanelTimes {
    std::time_t start;
    std::time_t end;
};
PanelTimes DataPanelTimes(std::time_t now);
PanelTimes AlarmPanelTimes(std::time_t now);

// The selectors' entries: data page "请选择监测点", "设备ID-1".."设备ID-255"; alarm page
// "请选择监测点", "市电报警", then the names of points 1..pointCount.
std::vector<std::string> DataSelectorEntries();
std::vector<std::string> AlarmSelectorEntries(const std::vector<std::string>& names);

}  // namespace vth
