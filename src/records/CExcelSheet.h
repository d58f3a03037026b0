#pragma once

#include <string>
#include <vector>

namespace vth {

// One sheet of one workbook, read whole when opened and written whole on Commit.
// Reads `.xlsx` and legacy `.xls`; writes `.xlsx`. Every cell is text.
// Row 1 is the header row; rows and columns count from 1.
class CExcelSheet {
public:
    // Binds to the file and, when the workbook exists, reads the sheet (Open). With
    // `backup`, a sheet that existed is copied into "CSpreadSheetBackup" on Commit.
    CExcelSheet(std::string path, std::string sheetName, bool backup);

    // True when the sheet could be read; otherwise the object is empty and the sheet new.
    bool Open();

    // replace false: on a new sheet the headers become row 1; on an existing sheet they
    // are appended, and a header already present fails ("Duplicate header row field:%s\n").
    bool AddHeaders(const std::vector<std::string>& headers, bool replace);

    // Later SetCell calls only change the object until Commit.
    void BeginTransaction();
    bool SetCell(const std::string& text, int column, int row);

    // Writes the workbook: other sheets of an existing workbook are kept. The new file is
    // written beside the path and renamed over it only when complete, so a failure leaves
    // the old file (or none) and says why in LastError.
    bool Commit();

    bool ReadRow(std::vector<std::string>& row, int rowNumber) const;
    int TotalRows() const;     // with the header row
    int TotalColumns() const;
    bool SheetExisted() const;
    const std::string& LastError() const;

private:
    std::string m_path;
    std::string m_sheetName;
    bool m_backup = true;
    bool m_exists = false;
    bool m_transaction = false;
    std::vector<std::string> m_header;
    std::vector<std::vector<std::string>> m_rows;  // data rows, without the header
    std::string m_lastError;
};

}  // namespace vth
