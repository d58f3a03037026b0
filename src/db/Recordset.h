#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vth {

// The rows a statement returned, read the way the program always read them: a cursor
// over the rows and each column by name as text. A default-constructed recordset is the
// null one that a failed statement gives; a statement without rows gives an empty one
// that is not null.
class Recordset {
public:
    using Row = std::vector<std::optional<std::string>>;  // nullopt for SQL NULL

    Recordset() = default;
    Recordset(std::vector<std::string> columns, std::vector<Row> rows, long long changes);

    bool isNull() const { return !m_valid; }
    explicit operator bool() const { return m_valid; }

    // Cursor, starting at the first row.
    bool isEOF() const { return m_pos >= m_rows.size(); }
    void moveNext();
    void moveFirst() { m_pos = 0; }

    std::size_t rowCount() const { return m_rows.size(); }
    const std::vector<std::string>& columns() const { return m_columns; }
    bool hasColumn(std::string_view name) const;
    // Rows the statement inserted, changed or deleted.
    long long recordsAffected() const { return m_changes; }

    // Current row's value as text; empty for NULL, an unknown column or past the end.
    // Column names match without regard to letter case, as field names did.
    std::string get(std::string_view column) const;
    bool isNullValue(std::string_view column) const;
    int getInt(std::string_view column) const;       // atoi of the text
    double getFloat(std::string_view column) const;  // atof of the text

private:
    int indexOf(std::string_view name) const;

    bool m_valid = false;
    std::vector<std::string> m_columns;
    std::vector<Row> m_rows;
    std::size_t m_pos = 0;
    long long m_changes = 0;
};

}  // namespace vth
