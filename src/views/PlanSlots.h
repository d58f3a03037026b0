#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "link/PointTable.h"
#include "views/CPlaneGraph.h"
#include "views/PlanRows.h"

namespace vth::PlaneGraph {

inline constexpr int kMaxPlans = 255;
// The default picture, ".\WhiteBitmap.bmp" in the working directory.
inline constexpr const char* kWhiteBitmapPath = "./WhiteBitmap.bmp";
inline constexpr const char* kFirstPlanText = "已是第一张平面图!";
inline constexpr const char* kLastPlanText = "已是最后一张平面图!";
inline constexpr const char* kNoticeCaption = "注意";

// The red warning drawn on a plan whose picture file is missing.
std::string MissingPictureText(int plan);
// Same for a file that is there but holds no picture this program can read.
std::string UnreadablePictureText(int plan);

// A stored path as this system opens it: Windows separators become '/', so
// ".\plans\a.bmp" names ./plans/a.bmp in the working directory.
std::string LocalPicturePath(const std::string& stored);
// A regular file at that local path.
bool PictureFileExists(const std::string& localPath);
using FileExists = std::function<bool(const std::string&)>;

// The plan slots of the plan view and which plan it shows: plan number k lives in slot
// k − 1, slots 0..count − 1 are in use. Slots keep their point lists apart from their
// plans, so points of a plan that no longer exists stay listed (and undrawn) until the
// lists are rebuilt.
class PlanSlots {
public:
    // Loading: the slot's number becomes slot + 1. False for a slot outside 0..254.
    bool SetPlan(int slot, std::string name, std::string path);
    // Fills slot PlanCount() and counts it; false when every slot is taken.
    bool AppendPlan(int number, std::string name, std::string path);
    bool UpdatePlan(int slot, std::string name, std::string path);
    // The plans after the slot move down one slot, keeping their numbers by slot; the
    // last used slot is freed. Point lists stay where they are.
    bool RemovePlan(int slot);
    void ClearPlans();
    bool AddPointToPlan(int slot, const MonitorPoint* point);
    // Empties the point lists of all slots, used or not.
    void ClearPoints();

    // Shows plan n (0: none) and returns the local path of the picture to draw: the
    // plan's file, or the white picture for none or when the file is missing (then the
    // warning is set).
    std::string ShowPlan(int n, const FileExists& exists = PictureFileExists);
    // The shown plan's file could not be read as a picture: the white picture stands in
    // and the warning says so.
    void NoteUnreadablePicture();

    int PlanCount() const { return m_nPlanCount; }
    void SetPlanCount(int count);
    int CurrentPlan() const { return m_nCurPlan; }
    // Per slot; 0 and empty texts outside 0..254.
    int PlanNo(int slot) const;
    const std::string& PlanName(int slot) const;
    const std::string& PlanFilePath(int slot) const;
    const CPlaneGraph& Plan(int slot) const;
    const std::string& Message() const { return m_strMessage; }

    // The plans in use, slot order.
    std::vector<PlanRow> Rows() const;
    // The points drawn: those listed for the shown plan; none when no plan is shown.
    std::span<const MonitorPoint* const> ShownPoints() const;
    bool ShowsPoint(const MonitorPoint* point) const;

private:
    static bool validSlot(int slot) { return slot >= 0 && slot < kMaxPlans; }

    std::array<CPlaneGraph, kMaxPlans> m_plans{};
    uint8_t m_nPlanCount = 0;
    uint8_t m_nCurPlan = 0;
    std::string m_strMessage;
};

// Copies each row's placement into its point record (a row of an unknown point is
// skipped; a plan number outside 0..255 counts as not placed) and lists every placed
// record in its plan's slot. The caller empties the lists first where they are filled.
void ApplyPlacements(PlanSlots& slots, PointTable& points, const std::vector<PlacementRow>& rows);

// The context menu's steps: the plan to show, or the notice that stops the step.
struct PlanStep {
    int plan = 0;
    std::string message;  // shown with kNoticeCaption when not empty; the plan stays
};
PlanStep PrevPlan(int current);
PlanStep NextPlan(int current, int count);

// The plan shown after plan management closes with "确定" (accepted) or "取消".
int PlanAfterManage(bool accepted, int count, int current);

}  // namespace vth::PlaneGraph
