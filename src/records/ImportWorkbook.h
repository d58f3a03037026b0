#pragma once

#include <string>

#include "records/SampleImport.h"

namespace vth {

// The data page's sheet of an `.xlsx` or `.xls` workbook read and checked for import. A
// file that cannot be read, or has no such sheet, gives a plan whose header is refused.
ImportPlan ReadImportWorkbook(const std::string& path);

}  // namespace vth
