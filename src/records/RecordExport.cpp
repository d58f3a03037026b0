#include "records/RecordExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "common/Gbk.h"
#include "db/DbStatements.h"
#include "records/CExcelSheet.h"
#include "records/RecordFormat.h"
#include "records/SiblingTempFile.h"

namespace vth {

namespace {

// Cancel and progress are looked at once per this many rows.
constexpr std::size_t kRowsPerStep = 256;

std::string LowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Cell texts repeat (names, events); iconv is opened once per distinct text.
class GbkCache {
public:
    const std::string& operator()(const std::string& utf8) {
        if (std::all_of(utf8.begin(), utf8.end(), [](unsigned char c) { return c < 0x80; }))
            return utf8;
        auto [it, added] = m_cache.try_emplace(utf8);
        if (added)
            it->second = convert(utf8);
        return it->second;
    }

private:
    // A character GBK has no form for becomes "?", the rest of the text stays.
    static std::string convert(const std::string& utf8) {
        if (auto whole = utf8ToGbk(utf8))
            return *whole;
        std::string out;
        for (std::size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            auto one = utf8ToGbk(std::string_view(utf8).substr(i, len));
            out += one ? *one : std::string("?");
            i += len;
        }
        return out;
    }

    std::unordered_map<std::string, std::string> m_cache;
};

bool WriteAll(int fd, const std::string& bytes, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = std::string("write failed: ") + std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ExportResult Failed(const std::string& path, std::string error) {
    return {ExportStatus::Failed, path, std::move(error), 0};
}

ExportResult Cancelled(const std::string& path) {
    return {ExportStatus::Cancelled, path, {}, 0};
}

void AppendLine(std::string& out, const std::vector<std::string>& cells, GbkCache& gbk) {
    for (const auto& c : cells) {
        out += gbk(c);
        out += '\t';
    }
    out += "\r\n";
}

}  // namespace

const ExportPage& DataExportPage() {
    static const ExportPage page{
        "历史数据",
        {"编号", "监测点ID", "监测点名称", "日期", "时间", "温度值", "湿度值"},
        {"编号", "监测点ID", "监测点名称", "日期", "时间", "温度值", "湿度值"},
        {50, 100, 160, 310, 385, 455, 515},
        782,
        55,
        13,
        15,
        12,
        11,
        {2},
        true,
    };
    return page;
}

const ExportPage& AlarmExportPage() {
    static const ExportPage page{
        "报警记录",
        {"ID", "监测点", "日期", "时间", "事件", "温度值", "湿度值", "温/湿差值"},
        {"编号", "监测点", "日期", "时间", "事件", "温度值", "湿度值", "温/湿差值"},
        {40, 85, 180, 245, 300, 420, 460, 500},
        792,
        60,
        12,
        14,
        11,
        9,
        {1, 4},
        false,
    };
    return page;
}

ExportList DataExportList(std::shared_ptr<const std::vector<DataRecordRow>> rows,
                          std::shared_ptr<const PointSnapshot> points) {
    ExportList list;
    list.headers.assign(kDataHeaders.begin(), kDataHeaders.end());
    list.rows = rows->size();
    list.cell = [rows, points](std::size_t r, int c) {
        return DataCellText((*rows)[r], r, c, *points);
    };
    list.handEntry = [rows](std::size_t r) { return ((*rows)[r].flags & kHandEntry) != 0; };
    return list;
}

ExportList AlarmExportList(std::shared_ptr<const std::vector<AlarmRecordRow>> rows,
                           std::shared_ptr<const PointSnapshot> points) {
    ExportList list;
    list.headers.assign(kAlarmHeaders.begin(), kAlarmHeaders.end());
    list.rows = rows->size();
    list.cell = [rows, points](std::size_t r, int c) {
        return AlarmCellText((*rows)[r], r, c, *points);
    };
    return list;
}

ExportFormat ExportFormatOf(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == "txt")
        return ExportFormat::Text;
    if (ext == "xls" || ext == "xlsx")
        return ExportFormat::Sheet;
    if (ext == "pdf")
        return ExportFormat::Pdf;
    return ExportFormat::None;
}

std::string SheetExportPath(const std::string& path) {
    if (LowerExtension(path) != "xls")
        return path;
    return path.substr(0, path.size() - 3) + "xlsx";
}

std::string DefaultExportName(std::time_t now) {
    std::tm t{};
    ::localtime_r(&now, &t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::vector<ExportFileType> ExportFileTypes(int userLevel) {
    if (userLevel == 2)
        return {{"Text Files (*.txt)", "txt"},
                {"WorkSheet Files (*.xlsx)", "xlsx"},
                {"Pdf Files (*.pdf)", "pdf"}};
    return {{"Pdf Files(*.pdf)", "pdf"}};
}

std::string ExportSavedText(const std::string& path) {
    std::string text = kExportSavedFormat;
    text.replace(text.find("%s"), 2, path);
    return text;
}

std::vector<std::string> ExportedHeaders(const std::vector<std::string>& headers,
                                         const ExportPage& page) {
    std::vector<std::string> out = headers;
    if (page.sourceColumn)
        out.emplace_back(kSourceHeader);
    return out;
}

std::vector<std::string> ExportedCells(const ExportList& list, const ExportPage& page,
                                       std::size_t row) {
    std::vector<std::string> out;
    out.reserve(list.headers.size() + 1);
    for (std::size_t c = 0; c < list.headers.size(); ++c)
        out.push_back(list.cell(row, static_cast<int>(c)));
    if (page.sourceColumn)
        out.emplace_back(list.handEntry && list.handEntry(row) ? sql::kHandEntryMarker : "");
    return out;
}

ExportResult ExportText(const ExportList& list, const ExportPage& page, const std::string& path,
                        JobProgress& progress) {
    SiblingTempFile file(path);
    if (!file.ok())
        return Failed(path, file.error());
    const int fd = ::open(file.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return Failed(path, std::string("cannot open the file: ") + std::strerror(errno));
    GbkCache gbk;
    std::string buffer;
    std::string error;
    bool ok = true;
    AppendLine(buffer, ExportedHeaders(list.headers, page), gbk);
    for (std::size_t r = 0; r < list.rows && ok; ++r) {
        AppendLine(buffer, ExportedCells(list, page, r), gbk);
        if ((r + 1) % kRowsPerStep == 0) {
            progress.setDone(static_cast<int64_t>(r + 1));
            if (progress.cancelled())
                break;
        }
        if (buffer.size() >= (1u << 20)) {
            ok = WriteAll(fd, buffer, error);
            buffer.clear();
        }
    }
    if (ok && !progress.cancelled())
        ok = WriteAll(fd, buffer, error);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::string("close failed: ") + std::strerror(errno);
    }
    if (progress.cancelled())
        return Cancelled(path);
    if (!ok)
        return Failed(path, error);
    if (!file.commit())
        return Failed(path, file.error());
    progress.setDone(static_cast<int64_t>(list.rows));
    return {ExportStatus::Written, path, {}, list.rows};
}

ExportResult ExportSheet(const ExportList& list, const ExportPage& page, const std::string& chosen,
                         JobProgress& progress) {
    const std::string path = SheetExportPath(chosen);
    CExcelSheet sheet(path, page.sheetName, true);
    sheet.BeginTransaction();
    // The sheet holds the list and nothing older: what was there goes to the backup sheet.
    sheet.AddHeaders(ExportedHeaders(page.sheetHeaders, page), true);
    for (std::size_t r = 0; r < list.rows; ++r) {
        const auto cells = ExportedCells(list, page, r);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (!sheet.SetCell(cells[c], static_cast<int>(c + 1), static_cast<int>(r + 2)))
                return Failed(path, sheet.LastError());
        }
        if ((r + 1) % kRowsPerStep == 0) {
            progress.setDone(static_cast<int64_t>(r + 1));
            if (progress.cancelled())
                return Cancelled(path);
        }
    }
    if (progress.cancelled())
        return Cancelled(path);
    if (!sheet.Commit())
        return Failed(path, sheet.LastError());
    progress.setDone(static_cast<int64_t>(list.rows));
    return {ExportStatus::Written, path, {}, list.rows};
}

int PdfPageCount(const ExportPage& page, std::size_t rows) {
    const auto per = static_cast<std::size_t>(page.rowsPerPage);
    return static_cast<int>(std::max<std::size_t>(1, (rows + per - 1) / per));
}

double PdfRowBaseline(const ExportPage& page, std::size_t row) {
    const auto line = row % static_cast<std::size_t>(page.rowsPerPage);
    return page.headerBaseline - static_cast<double>(line) * page.rowPitch - page.firstRowOffset;
}

double PdfFootnoteBaseline(const ExportPage& page) {
    return page.headerBaseline - (page.rowsPerPage + 1) * page.rowPitch - page.firstRowOffset;
}

AuditEntry ExportAuditEntry(int32_t userLevel, const std::string& path, std::size_t rows) {
    AuditEntry e;
    e.userLevel = userLevel;
    e.action = audit::kExport;
    e.newValue = path;
    e.rowCount = static_cast<int64_t>(rows);
    return e;
}

AuditEntry PrintAuditEntry(int32_t userLevel, std::size_t rows) {
    AuditEntry e;
    e.userLevel = userLevel;
    e.action = audit::kPrint;
    e.rowCount = static_cast<int64_t>(rows);
    return e;
}

}  // namespace vth
