#include "views/PlanSlots.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace vth::PlaneGraph {

namespace {

const std::string kEmpty;

std::string pictureWarning(const char* format, int plan) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, plan);
    return buf;
}

}  // namespace

std::string MissingPictureText(int plan) {
    return pictureWarning("第%d张平面图文件不存在!将采用默认白色背景图!\r\n请检查文件路径!", plan);
}

std::string UnreadablePictureText(int plan) {
    return pictureWarning("第%d张平面图文件无法读取!将采用默认白色背景图!\r\n请检查文件格式!", plan);
}

std::string LocalPicturePath(const std::string& stored) {
    std::string local = stored;
    std::replace(local.begin(), local.end(), '\\', '/');
    return local;
}

bool PictureFileExists(const std::string& localPath) {
    std::error_code ec;
    return !localPath.empty() && std::filesystem::is_regular_file(localPath, ec);
}

bool PlanSlots::SetPlan(int slot, std::string name, std::string path) {
    if (!validSlot(slot))
        return false;
    m_plans[static_cast<std::size_t>(slot)].Set(static_cast<uint8_t>(slot + 1), std::move(name),
                                                std::move(path));
    return true;
}

bool PlanSlots::AppendPlan(int number, std::string name, std::string path) {
    if (m_nPlanCount >= kMaxPlans || number < 1 || number > kMaxPlans)
        return false;
    m_plans[m_nPlanCount].Set(static_cast<uint8_t>(number), std::move(name), std::move(path));
    ++m_nPlanCount;
    return true;
}

bool PlanSlots::UpdatePlan(int slot, std::string name, std::string path) {
    if (!validSlot(slot))
        return false;
    CPlaneGraph& plan = m_plans[static_cast<std::size_t>(slot)];
    plan.Set(plan.No(), std::move(name), std::move(path));
    return true;
}

bool PlanSlots::RemovePlan(int slot) {
    if (slot < 0 || slot >= m_nPlanCount)
        return false;
    for (int i = slot; i + 1 < m_nPlanCount; ++i) {
        const CPlaneGraph& next = m_plans[static_cast<std::size_t>(i + 1)];
        UpdatePlan(i, next.Name(), next.FilePath());
    }
    m_plans[static_cast<std::size_t>(m_nPlanCount - 1)].Free();
    --m_nPlanCount;
    return true;
}

void PlanSlots::ClearPlans() {
    for (int i = 0; i < m_nPlanCount; ++i) m_plans[static_cast<std::size_t>(i)].Free();
    m_nPlanCount = 0;
}

bool PlanSlots::AddPointToPlan(int slot, const MonitorPoint* point) {
    return validSlot(slot) && m_plans[static_cast<std::size_t>(slot)].AddPoint(point);
}

void PlanSlots::ClearPoints() {
    for (CPlaneGraph& plan : m_plans) plan.ClearPoints();
}

std::string PlanSlots::ShowPlan(int n, const FileExists& exists) {
    m_nCurPlan = static_cast<uint8_t>(std::clamp(n, 0, kMaxPlans));
    m_strMessage.clear();
    if (m_nCurPlan == 0)
        return kWhiteBitmapPath;
    const std::string path = LocalPicturePath(PlanFilePath(m_nCurPlan - 1));
    if (!exists(path)) {
        m_strMessage = MissingPictureText(m_nCurPlan);
        return kWhiteBitmapPath;
    }
    return path;
}

void PlanSlots::NoteUnreadablePicture() {
    if (m_nCurPlan != 0)
        m_strMessage = UnreadablePictureText(m_nCurPlan);
}

void PlanSlots::SetPlanCount(int count) {
    m_nPlanCount = static_cast<uint8_t>(std::clamp(count, 0, kMaxPlans));
}

int PlanSlots::PlanNo(int slot) const {
    return validSlot(slot) ? m_plans[static_cast<std::size_t>(slot)].No() : 0;
}

const std::string& PlanSlots::PlanName(int slot) const {
    return validSlot(slot) ? m_plans[static_cast<std::size_t>(slot)].Name() : kEmpty;
}

const std::string& PlanSlots::PlanFilePath(int slot) const {
    return validSlot(slot) ? m_plans[static_cast<std::size_t>(slot)].FilePath() : kEmpty;
}

const CPlaneGraph& PlanSlots::Plan(int slot) const {
    static const CPlaneGraph kNone;
    return validSlot(slot) ? m_plans[static_cast<std::size_t>(slot)] : kNone;
}

std::vector<PlanRow> PlanSlots::Rows() const {
    std::vector<PlanRow> rows;
    for (int i = 0; i < m_nPlanCount; ++i) {
        const CPlaneGraph& p = m_plans[static_cast<std::size_t>(i)];
        rows.push_back({p.No(), p.Name(), p.FilePath()});
    }
    return rows;
}

std::span<const MonitorPoint* const> PlanSlots::ShownPoints() const {
    if (m_nCurPlan == 0)
        return {};
    return m_plans[static_cast<std::size_t>(m_nCurPlan - 1)].Points();
}

bool PlanSlots::ShowsPoint(const MonitorPoint* point) const {
    const auto shown = ShownPoints();
    return std::find(shown.begin(), shown.end(), point) != shown.end();
}

void ApplyPlacements(PlanSlots& slots, PointTable& points, const std::vector<PlacementRow>& rows) {
    for (const PlacementRow& row : rows) {
        if (row.id < 1 || row.id > kMaxPoints)
            continue;
        MonitorPoint& p = points[static_cast<std::size_t>(row.id - 1)];
        const bool placed = row.plan >= 1 && row.plan <= kMaxPlans;
        p.PlaneGraphNo = static_cast<uint8_t>(placed ? row.plan : 0);
        p.PlaneGraphX = row.x;
        p.PlaneGraphY = row.y;
        if (placed)
            slots.AddPointToPlan(row.plan - 1, &p);
    }
}

PlanStep PrevPlan(int current) {
    if (current < 2)
        return {current, kFirstPlanText};
    return {current - 1, {}};
}

PlanStep NextPlan(int current, int count) {
    if (current < count)
        return {current + 1, {}};
    if (current == count)
        return {current, kLastPlanText};
    return {current, {}};
}

int PlanAfterManage(bool accepted, int count, int current) {
    if (count == 0)
        return 0;
    if (accepted)
        return (current >= 1 && current <= count) ? current : 1;
    return current > count ? 1 : current;
}

}  // namespace vth::PlaneGraph
