#include "records/PrintLayout.h"

#include <algorithm>

#include "common/Gbk.h"

namespace vth {

namespace {

constexpr int kMarginChars = 8;

int GbkLength(const std::string& utf8) {
    const auto gbk = utf8ToGbk(utf8);
    return static_cast<int>(gbk ? gbk->size() : utf8.size());
}

}  // namespace

int PrintLayout::pageOf(std::size_t row) const {
    return static_cast<int>(row / static_cast<std::size_t>(linesPerPage));
}

int PrintLayout::rowY(std::size_t row) const {
    const int line = static_cast<int>(row % static_cast<std::size_t>(linesPerPage)) + 1;
    return line * lineHeight + margin;
}

int PrintLayout::pageCount(std::size_t rows) const {
    return rows == 0 ? 1 : pageOf(rows - 1) + 1;
}

std::optional<PrintLayout> LayoutPrint(int pageWidth, int pageHeight, int lineHeight,
                                       int charWidth, const std::vector<std::string>& headers) {
    const int m = kMarginChars;
    PrintLayout layout;
    layout.margin = m;
    layout.headerY = m;
    layout.lineHeight = std::max(1, lineHeight);
    // A page too short for three lines still prints one row a page.
    layout.linesPerPage = std::max(1, pageHeight / layout.lineHeight - 3);

    long long x = static_cast<long long>(m) * charWidth;
    std::vector<long long> starts;
    for (const auto& h : headers) {
        if (x > pageWidth)
            return std::nullopt;
        starts.push_back(x);
        x += static_cast<long long>(GbkLength(h)) * charWidth;
    }
    if (x > pageWidth)
        return std::nullopt;
    const long long n = static_cast<long long>(headers.size());
    const long long gap =
        n > 1 ? (pageWidth - static_cast<long long>(m) * charWidth - x) / (n - 1) : 0;
    for (long long k = 0; k < n; ++k)
        layout.columnX.push_back(static_cast<int>(starts[static_cast<std::size_t>(k)] + k * gap));
    return layout;
}

}  // namespace vth
