#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vth {

// A sheet as rows of cell texts; row 0 is the sheet's first row. Rows may be ragged.
using SheetGrid = std::vector<std::vector<std::string>>;

struct WorkbookSheet {
    std::string name;
    SheetGrid rows;
};

// What WriteWorkbook writes for one sheet: an optional first row, then `rows`. Pointers,
// so a sheet of 100,000 rows is written without a copy.
struct SheetToWrite {
    std::string name;
    const std::vector<std::string>* firstRow = nullptr;
    const SheetGrid* rows = nullptr;
};

enum class WorkbookKind { Missing, Xlsx, Xls, Unknown };

// By the file's first bytes, not its name: a zip is `.xlsx`, an OLE2 compound file `.xls`.
WorkbookKind SniffWorkbook(const std::string& path);

// Every sheet of an `.xlsx` or `.xls` file, in workbook order, every cell as text (numbers
// in their shortest exact form, dates as "YYYY-MM-DD", times as "HH:MM:SS"). nullopt with
// `error` set when the file is missing or cannot be read as a workbook.
std::optional<std::vector<WorkbookSheet>> ReadWorkbook(const std::string& path,
                                                       std::string& error);

// Writes a new `.xlsx` at `path` with every cell a text cell; false with `error` set.
bool WriteWorkbook(const std::string& path, const std::vector<SheetToWrite>& sheets,
                   std::string& error);

}  // namespace vth
