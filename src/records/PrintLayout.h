#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vth {

inline constexpr const char* kPrintTooWideText =
    "字段太多，无法在一行内打印，请试用较大的纸，或横向打印。";
// The printer refused the job or failed in it.
inline constexpr const char* kPrintFailedText = "打印失败！";
inline constexpr const char* kPrintDocumentName = "ListCtrl Data Printing";

// Where a printed list goes on the printer's pages, in device pixels.
struct PrintLayout {
    std::vector<int> columnX;  // spread over the page width
    int headerY = 0;           // headers on the first page only
    int lineHeight = 0;
    int linesPerPage = 0;      // rows a page holds
    int margin = 0;            // the top offset of every line

    int pageOf(std::size_t row) const;  // from 0
    int rowY(std::size_t row) const;
    int pageCount(std::size_t rows) const;  // at least 1
};

// Columns start at margin × average character width and each is as wide as its header's
// GBK bytes (two per Chinese character) in average characters; the gaps left on the page
// are shared out between the columns. nullopt when the headers do not fit the width.
std::optional<PrintLayout> LayoutPrint(int pageWidth, int pageHeight, int lineHeight,
                                       int charWidth, const std::vector<std::string>& headers);

}  // namespace vth
