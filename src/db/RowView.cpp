#include "db/RowView.h"

#include <sqlite3.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace vth {

int RowView::columnCount() const {
    if (m_columns)
        return static_cast<int>(m_columns->size());
    return sqlite3_column_count(m_st);
}

int RowView::indexOf(std::string_view name) const {
    const int n = columnCount();
    if (m_columns) {
        for (int c = 0; c < n; ++c) {
            const std::string& col = (*m_columns)[static_cast<std::size_t>(c)];
            if (col.size() == name.size() &&
                ::strncasecmp(col.data(), name.data(), name.size()) == 0)
                return c;
        }
        return -1;
    }
    for (int c = 0; c < n; ++c) {
        const char* col = sqlite3_column_name(m_st, c);
        if (col && std::strlen(col) == name.size() &&
            ::strncasecmp(col, name.data(), name.size()) == 0)
            return c;
    }
    return -1;
}

bool RowView::isNull(int column) const {
    if (m_row)
        return column < 0 || static_cast<std::size_t>(column) >= m_row->size() ||
               !(*m_row)[static_cast<std::size_t>(column)];
    return sqlite3_column_type(m_st, column) == SQLITE_NULL;
}

std::string_view RowView::text(int column) const {
    if (m_row) {
        if (isNull(column))
            return {};
        return *(*m_row)[static_cast<std::size_t>(column)];
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
    if (!t)
        return {};
    return std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(m_st, column)));
}

long long RowView::integer(int column) const {
    if (m_row)
        return isNull(column) ? 0 : std::atoll(text(column).data());
    return sqlite3_column_int64(m_st, column);
}

double RowView::number(int column) const {
    if (m_row)
        return isNull(column) ? 0.0 : std::atof(text(column).data());
    return sqlite3_column_double(m_st, column);
}

}  // namespace vth
