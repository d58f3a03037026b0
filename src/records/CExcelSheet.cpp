#include "records/CExcelSheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "records/SiblingTempFile.h"
#include "records/WorkbookFile.h"

namespace vth {
namespace {

inline constexpr const char* kBackupSheetName = "CSpreadSheetBackup";

// Excel matches sheet names without regard to the case of Latin letters.
bool SameSheetName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool EndsWithXls(const std::string& path) {
    return path.size() >= 4 && SameSheetName(path.substr(path.size() - 4), ".xls");
}

// The sheet's used width: the last column holding text in any row.
size_t UsedWidth(const SheetGrid& rows) {
    size_t width = 0;
    for (const auto& row : rows) {
        size_t w = row.size();
        while (w > width && row[w - 1].empty())
            --w;
        width = std::max(width, w);
    }
    return width;
}

}  // namespace

CExcelSheet::CExcelSheet(std::string path, std::string sheetName, bool backup)
    : m_path(std::move(path)), m_sheetName(std::move(sheetName)), m_backup(backup) {
    Open();
}

bool CExcelSheet::Open() {
    m_exists = false;
    m_header.clear();
    m_rows.clear();
    auto book = ReadWorkbook(m_path, m_lastError);
    if (!book)
        return false;
    auto sheet = std::find_if(book->begin(), book->end(),
                              [&](const WorkbookSheet& s) { return SameSheetName(s.name, m_sheetName); });
    if (sheet == book->end()) {
        m_lastError = "No such sheet: " + m_sheetName + "\n";
        return false;
    }
    SheetGrid& grid = sheet->rows;
    while (!grid.empty() && UsedWidth({grid.back()}) == 0)
        grid.pop_back();
    const size_t width = UsedWidth(grid);
    for (auto& row : grid)
        row.resize(width);
    if (!grid.empty()) {
        m_header = std::move(grid.front());
        m_rows.assign(std::make_move_iterator(grid.begin() + 1), std::make_move_iterator(grid.end()));
    }
    m_exists = true;
    return true;
}

bool CExcelSheet::AddHeaders(const std::vector<std::string>& headers, bool replace) {
    if (replace) {
        // The sheet starts over with these headers; Commit still backs up what was there.
        m_header = headers;
        m_rows.clear();
        return true;
    }
    std::vector<std::string> merged = m_header;
    for (const auto& h : headers) {
        if (std::find(merged.begin(), merged.end(), h) != merged.end()) {
            m_lastError = "Duplicate header row field:" + h + "\n";
            return false;
        }
        merged.push_back(h);
    }
    m_header = std::move(merged);
    return true;
}

void CExcelSheet::BeginTransaction() {
    m_transaction = true;
}

bool CExcelSheet::SetCell(const std::string& text, int column, int row) {
    if (column < 1) {
        m_lastError = "Column cannot be zero\n";
        return false;
    }
    if (row < 1) {
        m_lastError = "Row cannot be zero\n";
        return false;
    }
    const auto col = static_cast<size_t>(column);
    if (col > m_header.size() + 1) {
        m_lastError = "Cell column to be added cannot be greater than the number of fields\n";
        return false;
    }
    if (col == m_header.size() + 1)
        m_header.emplace_back();
    if (row == 1) {
        m_header[col - 1] = text;
    } else {
        const auto index = static_cast<size_t>(row - 2);
        if (index >= m_rows.size())
            m_rows.resize(index + 1, std::vector<std::string>(m_header.size(), " "));
        auto& cells = m_rows[index];
        if (cells.size() < col)
            cells.resize(col);
        cells[col - 1] = text;
    }
    return m_transaction ? true : Commit();
}

bool CExcelSheet::Commit() {
    m_transaction = false;
    if (EndsWithXls(m_path)) {
        m_lastError = "A legacy .xls workbook cannot be written\n";
        return false;
    }
    // Other sheets come from the file as it is now; a file that is there but is no
    // workbook is refused rather than replaced by one.
    std::vector<WorkbookSheet> old;
    if (SniffWorkbook(m_path) != WorkbookKind::Missing) {
        std::string error;
        auto book = ReadWorkbook(m_path, error);
        if (!book) {
            m_lastError = "Cannot read the existing workbook: " + error + "\n";
            return false;
        }
        old = std::move(*book);
    }
    const auto previous = std::find_if(old.begin(), old.end(), [&](const WorkbookSheet& s) {
        return SameSheetName(s.name, m_sheetName);
    });
    const bool backUp = m_backup && previous != old.end() &&
                        !SameSheetName(m_sheetName, kBackupSheetName);
    std::vector<SheetToWrite> out;
    for (auto s = old.begin(); s != old.end(); ++s) {
        if (s == previous)
            out.push_back({m_sheetName, &m_header, &m_rows});
        else if (!(backUp && SameSheetName(s->name, kBackupSheetName)))
            out.push_back({s->name, nullptr, &s->rows});
    }
    if (previous == old.end())
        out.push_back({m_sheetName, &m_header, &m_rows});
    if (backUp)
        out.push_back({kBackupSheetName, nullptr, &previous->rows});

    SiblingTempFile file(m_path);
    if (!file.ok()) {
        m_lastError = file.error() + "\n";
        return false;
    }
    std::string error;
    if (!WriteWorkbook(file.path(), out, error)) {
        m_lastError = error + "\n";
        return false;
    }
    if (!file.commit()) {
        m_lastError = file.error() + "\n";
        return false;
    }
    m_exists = true;
    return true;
}

bool CExcelSheet::ReadRow(std::vector<std::string>& row, int rowNumber) const {
    if (rowNumber < 1 || rowNumber > TotalRows())
        return false;
    row = rowNumber == 1 ? m_header : m_rows[static_cast<size_t>(rowNumber - 2)];
    return true;
}

int CExcelSheet::TotalRows() const {
    if (m_header.empty() && m_rows.empty())
        return 0;
    return static_cast<int>(m_rows.size()) + 1;
}

int CExcelSheet::TotalColumns() const {
    return static_cast<int>(m_header.size());
}

bool CExcelSheet::SheetExisted() const {
    return m_exists;
}

const std::string& CExcelSheet::LastError() const {
    return m_lastError;
}

}  // namespace vth
