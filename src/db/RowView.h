#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/Recordset.h"

struct sqlite3_stmt;

namespace vth {

// The current row of a query read by CAdoConnection::ExecuteEach; valid only inside the
// call that hands it out. Values convert the way a recordset's texts did with atoi/atof.
class RowView {
public:
    explicit RowView(sqlite3_stmt* statement) : m_st(statement) {}
    // A row the server engine has already turned into texts.
    RowView(const std::vector<std::string>& columns, const Recordset::Row& row)
        : m_columns(&columns), m_row(&row) {}

    int columnCount() const;
    // Column names match without regard to letter case; -1 for an unknown name.
    int indexOf(std::string_view name) const;
    bool isNull(int column) const;
    // Empty for NULL; the text lives until the next row.
    std::string_view text(int column) const;
    long long integer(int column) const;
    double number(int column) const;

private:
    sqlite3_stmt* m_st = nullptr;
    const std::vector<std::string>* m_columns = nullptr;
    const Recordset::Row* m_row = nullptr;
};

}  // namespace vth
