#pragma once
// Workbooks for the import tests, written with libxlsxwriter as a person's spreadsheet
// program or an export would leave them: text cells, or number cells where asked.

#include <xlsxwriter.h>

#include <set>
#include <string>
#include <vector>

namespace vth::test {

struct TestSheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;  // the first row is the sheet's row 1
    std::set<int> numberColumns = {};            // 0-based; cells there written as numbers
};

inline bool writeTestWorkbook(const std::string& path, const std::vector<TestSheet>& sheets) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book)
        return false;
    bool ok = true;
    for (const TestSheet& s : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, s.name.c_str());
        if (!sheet) {
            ok = false;
            break;
        }
        for (std::size_t r = 0; r < s.rows.size(); ++r)
            for (std::size_t c = 0; c < s.rows[r].size(); ++c) {
                const std::string& cell = s.rows[r][c];
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                // The header row stays text, as a sheet's column names are.
                const lxw_error e =
                    r > 0 && s.numberColumns.count(static_cast<int>(c))
                        ? worksheet_write_number(sheet, row, col, std::stod(cell), nullptr)
                        : worksheet_write_string(sheet, row, col, cell.c_str(), nullptr);
                ok = ok && e == LXW_NO_ERROR;
            }
    }
    return workbook_close(book) == LXW_NO_ERROR && ok;
}

}  // namespace vth::test
