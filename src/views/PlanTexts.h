#pragma once

// What the floor plan page and its dialogs tell the operator.
namespace vth::PlaneGraph {

inline constexpr const char* kLoadPlansNoConnectionText = "初始化平面图信息时连接数据库失败！";
inline constexpr const char* kLoadPlansFailedText = "初始化平面图信息时查询错误";
inline constexpr const char* kLoadPlacementsNoConnectionText = "初始化节点指针连接数据库错误!";
inline constexpr const char* kLoadPlacementsFailedText = "初始化节点指针查询错误";

inline constexpr const char* kPlanInfoIncompleteText = "请将平面的相关信息填写完整!";
inline constexpr const char* kInsertPlanNoConnectionText = "写入平面图信息时连接数据库失败！";
inline constexpr const char* kInsertPlanFailedText = "写入平面图信息时错误";
inline constexpr const char* kNoPlanSelectedText = "没有选中平面图列表中的内容！";
inline constexpr const char* kUpdatePlanNoConnectionText = "修改平面图信息时连接数据库失败！";
inline constexpr const char* kUpdatePlanFailedText = "修改平面图信息时错误";
inline constexpr const char* kDeleteQuestion = "确认删除?";
inline constexpr const char* kClearPlansQuestion = "确认清空?";
inline constexpr const char* kDeletePlanNoConnectionText = "删除平面图信息时连接数据库失败！";
inline constexpr const char* kDeletePlanFailedText = "删除平面图信息时错误";
// Every slot is taken; a further plan would have no slot to live in.
inline constexpr const char* kPlansFullText = "平面图数量已达上限(255张)!";
inline constexpr const char* kChoosePictureTitle = "请选择平面图";
inline constexpr const char* kPictureFilter = "平面图(*.bmp *.png *.jpg *.jpeg)";

inline constexpr const char* kPointListNoConnectionText = "平面图节点管理连接数据库错误!";
inline constexpr const char* kPointListFailedText = "平面图节点管理查询错误";
inline constexpr const char* kNoPointSelectedText = "没有选中监测点列表中的内容！";
inline constexpr const char* kUnplaceNoConnectionText = "删除平面图监测点时连接数据库失败！";
inline constexpr const char* kUnplaceFailedText = "删除平面图监测点时错误";
inline constexpr const char* kClearPointsQuestion = "确认要清空吗?";
inline constexpr const char* kClearPointsNoConnectionText = "清空平面图监测点时连接数据库失败！";
inline constexpr const char* kClearPointsFailedText = "清空平面图监测点时错误";
inline constexpr const char* kEditPointNoConnectionText = "修改平面图监测点信息时连接数据库失败！";
inline constexpr const char* kEditPointFailedText = "修改平面图监测点信息时错误";

}  // namespace vth::PlaneGraph
