#include "db/Recordset.h"

#include <strings.h>
#include <cstdlib>

namespace vth {

Recordset::Recordset(std::vector<std::string> columns, std::vector<Row> rows, long long changes)
    : m_valid(true), m_columns(std::move(columns)), m_rows(std::move(rows)), m_changes(changes) {}

void Recordset::moveNext() {
    if (m_pos < m_rows.size())
        ++m_pos;
}

int Recordset::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const std::string& c = m_columns[i];
        if (c.size() == name.size() && ::strncasecmp(c.data(), name.data(), c.size()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool Recordset::hasColumn(std::string_view name) const {
    return indexOf(name) >= 0;
}

bool Recordset::isNullValue(std::string_view column) const {
    int i = indexOf(column);
    if (i < 0 || isEOF())
        return true;
    return !m_rows[m_pos][static_cast<std::size_t>(i)].has_value();
}

std::string Recordset::get(std::string_view column) const {
    int i = indexOf(column);
    if (i < 0 || isEOF())
        return {};
    const auto& v = m_rows[m_pos][static_cast<std::size_t>(i)];
    return v ? *v : std::string();
}

int Recordset::getInt(std::string_view column) const {
    return std::atoi(get(column).c_str());
}

double Recordset::getFloat(std::string_view column) const {
    return std::atof(get(column).c_str());
}

}  // namespace vth
