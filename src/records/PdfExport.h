#pragma once

#include <string>

#include "records/RecordExport.h"

namespace vth {

// Document information: "Creator" and "Title" go into the PDF's info dictionary; Qt has
// no setter for the others, so they and the two again go into its XMP metadata.
inline constexpr const char* kPdfCreator = "PDF Creator";
inline constexpr const char* kPdfAuthor = "Vorn TH Recorder";
inline constexpr const char* kPdfTitle = "Convert to PDF";
inline constexpr const char* kPdfSubject = "PDF Creator";
inline constexpr const char* kPdfKeywords = "温湿度记录";

// The page's list as an A4 portrait PDF in points: headers at the page's baseline in the
// Chinese font, rows below at its pitch, the page's columns in the Chinese font and the
// others in the Latin one; a page showing a hand-entered row says so at its foot. The
// file appears under `path` only when complete. Needs a QGuiApplication.
ExportResult ExportPdf(const ExportList& list, const ExportPage& page, const std::string& path,
                       JobProgress& progress);

}  // namespace vth
