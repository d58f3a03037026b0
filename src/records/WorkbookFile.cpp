#include "records/WorkbookFile.h"

#include <freexl.h>
#include <xlsxwriter.h>

#include <orcus/exception.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <unordered_map>

namespace vth {
namespace {

namespace iface = orcus::spreadsheet::iface;
using orcus::spreadsheet::col_t;
using orcus::spreadsheet::row_t;

std::string NumberText(double value) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string DateTimeText(int y, int mo, int d, int h, int mi, double s) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi,
                  static_cast<int>(s));
    return buf;
}

// A cell holds either its text or, until the shared strings are known, their index.
struct PendingCell {
    std::string text;
    uint32_t shared = UINT32_MAX;
};

class SharedStrings final : public iface::import_shared_strings {
public:
    size_t append(std::string_view s) override {
        m_strings.emplace_back(s);
        return m_strings.size() - 1;
    }
    size_t add(std::string_view s) override {
        const auto [it, added] = m_index.try_emplace(std::string(s), m_strings.size());
        if (added)
            m_strings.emplace_back(s);
        return it->second;
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t) override {}
    void append_segment(std::string_view s) override { m_segments.append(s); }
    size_t commit_segments() override {
        m_strings.push_back(std::move(m_segments));
        m_segments.clear();
        return m_strings.size() - 1;
    }
    const std::string* at(uint32_t i) const { return i < m_strings.size() ? &m_strings[i] : nullptr; }

private:
    std::vector<std::string> m_strings;
    std::unordered_map<std::string, size_t> m_index;
    std::string m_segments;
};

class TextSheet;

// A formula cell keeps the result its file stored, as text.
class FormulaResult final : public iface::import_formula {
public:
    explicit FormulaResult(TextSheet& sheet) : m_sheet(sheet) {}
    void set_position(row_t row, col_t col) override {
        m_row = row;
        m_col = col;
        m_text.clear();
    }
    void set_formula(orcus::spreadsheet::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override { m_text = value; }
    void set_result_value(double value) override { m_text = NumberText(value); }
    void set_result_bool(bool value) override { m_text = value ? "TRUE" : "FALSE"; }
    void set_result_empty() override { m_text.clear(); }
    void commit() override;

private:
    TextSheet& m_sheet;
    row_t m_row = 0;
    col_t m_col = 0;
    std::string m_text;
};

class TextSheet final : public iface::import_sheet {
public:
    explicit TextSheet(std::string name) : m_name(std::move(name)), m_formula(*this) {}

    iface::import_formula* get_formula() override { return &m_formula; }
    void set_auto(row_t row, col_t col, std::string_view s) override { cell(row, col).text = s; }
    void set_string(row_t row, col_t col, orcus::spreadsheet::string_id_t sindex) override {
        cell(row, col).shared = sindex;
    }
    void set_value(row_t row, col_t col, double value) override {
        cell(row, col).text = NumberText(value);
    }
    void set_bool(row_t row, col_t col, bool value) override {
        cell(row, col).text = value ? "TRUE" : "FALSE";
    }
    void set_date_time(row_t row, col_t col, int year, int month, int day, int hour, int minute,
                       double second) override {
        cell(row, col).text = DateTimeText(year, month, day, hour, minute, second);
    }
    void set_format(row_t, col_t, size_t) override {}
    void set_format(row_t, col_t, row_t, col_t, size_t) override {}
    void fill_down_cells(row_t srcRow, col_t srcCol, row_t rangeSize) override {
        const PendingCell source = cell(srcRow, srcCol);
        for (row_t r = 1; r <= rangeSize; ++r)
            cell(srcRow + r, srcCol) = source;
    }
    orcus::spreadsheet::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

    void setText(row_t row, col_t col, std::string text) { cell(row, col).text = std::move(text); }

    WorkbookSheet take(const SharedStrings& strings) {
        WorkbookSheet out{m_name, {}};
        out.rows.resize(m_cells.size());
        for (size_t r = 0; r < m_cells.size(); ++r) {
            auto& row = out.rows[r];
            row.reserve(m_cells[r].size());
            for (auto& c : m_cells[r]) {
                const std::string* shared = c.shared == UINT32_MAX ? nullptr : strings.at(c.shared);
                row.push_back(shared ? *shared : std::move(c.text));
            }
        }
        m_cells.clear();
        return out;
    }
    const std::string& name() const { return m_name; }

private:
    PendingCell& cell(row_t row, col_t col) {
        const auto r = static_cast<size_t>(std::max<row_t>(row, 0));
        const auto c = static_cast<size_t>(std::max<col_t>(col, 0));
        if (m_cells.size() <= r)
            m_cells.resize(r + 1);
        auto& cells = m_cells[r];
        if (cells.size() <= c)
            cells.resize(c + 1);
        return cells[c];
    }

    std::string m_name;
    FormulaResult m_formula;
    std::vector<std::vector<PendingCell>> m_cells;
};

void FormulaResult::commit() {
    m_sheet.setText(m_row, m_col, m_text);
}

// "A1" and "$B$2" addresses, "A1:C3" ranges, as the sheet parts name their cells.
class A1Resolver final : public iface::import_reference_resolver {
public:
    orcus::spreadsheet::src_address_t resolve_address(std::string_view a) override {
        orcus::spreadsheet::src_address_t out{0, 0, 0};
        if (!parse(a, out) || out.row < 0 || out.column < 0)
            throw orcus::invalid_arg_error("not a cell address: " + std::string(a));
        return out;
    }
    orcus::spreadsheet::src_range_t resolve_range(std::string_view r) override {
        const size_t colon = r.find(':');
        orcus::spreadsheet::src_range_t out{{0, -1, -1}, {0, -1, -1}};
        const std::string_view first = r.substr(0, colon);
        const std::string_view last = colon == std::string_view::npos ? first : r.substr(colon + 1);
        if (!parse(first, out.first) || !parse(last, out.last))
            throw orcus::invalid_arg_error("not a cell range: " + std::string(r));
        // A whole column or row leaves the other part open.
        if (out.first.row < 0) {
            out.first.row = 0;
            out.last.row = 1048575;
        }
        if (out.first.column < 0) {
            out.first.column = 0;
            out.last.column = 16383;
        }
        return out;
    }

private:
    // Column letters and row digits, each optional; -1 for a missing part.
    static bool parse(std::string_view s, orcus::spreadsheet::src_address_t& out) {
        size_t i = 0;
        auto dollar = [&] {
            if (i < s.size() && s[i] == '$')
                ++i;
        };
        dollar();
        int64_t col = 0;
        const size_t colStart = i;
        while (i < s.size() && s[i] >= 'A' && s[i] <= 'Z' && col <= 16384)
            col = col * 26 + (s[i++] - 'A' + 1);
        const bool hasCol = i > colStart;
        dollar();
        int64_t row = 0;
        const size_t rowStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && row <= 1048576)
            row = row * 10 + (s[i++] - '0');
        const bool hasRow = i > rowStart;
        if (i != s.size() || (!hasCol && !hasRow) || (hasRow && row == 0) || col > 16384 ||
            row > 1048576)
            return false;
        out.sheet = 0;
        out.column = hasCol ? static_cast<col_t>(col - 1) : -1;
        out.row = hasRow ? static_cast<row_t>(row - 1) : -1;
        return true;
    }
};

class TextWorkbook final : public iface::import_factory {
public:
    iface::import_reference_resolver* get_reference_resolver(
        orcus::spreadsheet::formula_ref_context_t) override {
        return &m_resolver;
    }
    iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    iface::import_sheet* append_sheet(orcus::spreadsheet::sheet_t, std::string_view name) override {
        m_sheets.push_back(std::make_unique<TextSheet>(std::string(name)));
        return m_sheets.back().get();
    }
    iface::import_sheet* get_sheet(std::string_view name) override {
        for (auto& s : m_sheets)
            if (s->name() == name)
                return s.get();
        return nullptr;
    }
    iface::import_sheet* get_sheet(orcus::spreadsheet::sheet_t index) override {
        return index >= 0 && static_cast<size_t>(index) < m_sheets.size() ? m_sheets[index].get()
                                                                            : nullptr;
    }
    void finalize() override {}

    std::vector<WorkbookSheet> take() {
        std::vector<WorkbookSheet> out;
        for (auto& s : m_sheets)
            out.push_back(s->take(m_strings));
        return out;
    }

private:
    SharedStrings m_strings;
    A1Resolver m_resolver;
    std::vector<std::unique_ptr<TextSheet>> m_sheets;
};

std::optional<std::vector<WorkbookSheet>> ReadXlsx(const std::string& path, std::string& error) {
    try {
        TextWorkbook book;
        orcus::orcus_xlsx filter(&book);
        filter.read_file(path);
        return book.take();
    } catch (const std::exception& e) {
        error = std::string("not a readable .xlsx workbook: ") + e.what();
        return std::nullopt;
    }
}

std::string XlsCellText(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return std::to_string(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? v.value.text_value : "";
    default:
        return {};
    }
}

std::optional<std::vector<WorkbookSheet>> ReadXls(const std::string& path, std::string& error) {
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        error = "not a readable .xls workbook";
        return std::nullopt;
    }
    std::unique_ptr<const void, int (*)(const void*)> keep(handle, freexl_close);
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) {
        error = "the .xls workbook has no readable sheet list";
        return std::nullopt;
    }
    std::vector<WorkbookSheet> out;
    for (unsigned short s = 0; s < sheetCount; ++s) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_get_worksheet_name(handle, s, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
            error = "an .xls sheet cannot be read";
            return std::nullopt;
        }
        WorkbookSheet sheet{name ? name : "", SheetGrid(rows)};
        for (unsigned int r = 0; r < rows; ++r) {
            auto& row = sheet.rows[r];
            row.resize(cols);
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v{};
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                    error = "an .xls cell cannot be read";
                    return std::nullopt;
                }
                row[c] = XlsCellText(v);
            }
        }
        out.push_back(std::move(sheet));
    }
    return out;
}

}  // namespace

WorkbookKind SniffWorkbook(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return WorkbookKind::Missing;
    unsigned char head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (in.gcount() >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0)
        return WorkbookKind::Xlsx;
    static const unsigned char kOle2[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (in.gcount() == 8 && std::memcmp(head, kOle2, 8) == 0)
        return WorkbookKind::Xls;
    return WorkbookKind::Unknown;
}

std::optional<std::vector<WorkbookSheet>> ReadWorkbook(const std::string& path,
                                                       std::string& error) {
    switch (SniffWorkbook(path)) {
    case WorkbookKind::Missing:
        error = "no such file";
        return std::nullopt;
    case WorkbookKind::Xlsx:
        return ReadXlsx(path, error);
    case WorkbookKind::Xls:
        return ReadXls(path, error);
    case WorkbookKind::Unknown:
        break;
    }
    error = "not a workbook";
    return std::nullopt;
}

bool WriteWorkbook(const std::string& path, const std::vector<SheetToWrite>& sheets,
                   std::string& error) {
    // Not constant_memory: that mode writes inline strings, which liborcus does not
    // read, and the workbooks exported here must import back.
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book) {
        error = "cannot start the workbook";
        return false;
    }
    lxw_error failed = LXW_NO_ERROR;
    auto writeRow = [&](lxw_worksheet* ws, lxw_row_t r, const std::vector<std::string>& cells) {
        for (size_t c = 0; c < cells.size() && failed == LXW_NO_ERROR; ++c) {
            if (c >= LXW_COL_MAX) {
                failed = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
                break;
            }
            if (!cells[c].empty())
                failed = worksheet_write_string(ws, r, static_cast<lxw_col_t>(c),
                                                cells[c].c_str(), nullptr);
        }
    };
    for (const auto& sheet : sheets) {
        if (failed != LXW_NO_ERROR)
            break;
        if ((failed = workbook_validate_sheet_name(book, sheet.name.c_str())) != LXW_NO_ERROR)
            break;
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
        if (!ws) {
            failed = LXW_ERROR_MEMORY_MALLOC_FAILED;
            break;
        }
        lxw_row_t r = 0;
        if (sheet.firstRow)
            writeRow(ws, r++, *sheet.firstRow);
        if (sheet.rows) {
            for (const auto& row : *sheet.rows) {
                if (failed != LXW_NO_ERROR)
                    break;
                if (r >= LXW_ROW_MAX) {
                    failed = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
                    break;
                }
                writeRow(ws, r++, row);
            }
        }
    }
    // Closing also frees the workbook after a failure; its own result says whether the
    // file was written.
    const lxw_error closed = workbook_close(book);
    if (failed == LXW_NO_ERROR)
        failed = closed;
    if (failed != LXW_NO_ERROR) {
        error = lxw_strerror(failed);
        return false;
    }
    return true;
}

}  // namespace vth
