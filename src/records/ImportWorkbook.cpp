#include "records/ImportWorkbook.h"

#include "records/CExcelSheet.h"

namespace vth {

ImportPlan ReadImportWorkbook(const std::string& path) {
    // Nothing is ever committed, so the backup copy of the sheet is never made.
    const CExcelSheet sheet(path, kImportSheetName, true);
    return PlanImport({sheet.TotalRows(), [&sheet](std::vector<std::string>& row, int k) {
                           return sheet.ReadRow(row, k);
                       }});
}

}  // namespace vth
