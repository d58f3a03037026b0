#pragma once

#include <string_view>

struct sqlite3_stmt;

namespace vth {

// The current row of a query read by CAdoConnection::ExecuteEach; valid only inside the
// call that hands it out. Values convert the way a recordset's texts did with atoi/atof.
class RowView {
public:
    explicit RowView(sqlite3_stmt* statement) : m_st(statement) {}

    int columnCount() const;
    // Column names match without regard to letter case; -1 for an unknown name.
    int indexOf(std::string_view name) const;
    bool isNull(int column) const;
    // Empty for NULL; the text lives until the next row.
    std::string_view text(int column) const;
    long long integer(int column) const;
    double number(int column) const;

private:
    sqlite3_stmt* m_st;
};

}  // namespace vth
