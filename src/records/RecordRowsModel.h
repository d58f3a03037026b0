#pragma once

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "records/RecordChanges.h"
#include "records/RecordListModel.h"

namespace vth {

// A records list model over rows of one kind, with the names and limits of the query
// that listed them.
template <typename Row>
class RecordRowsModel : public RecordListModel {
public:
    using TextOf = std::string (*)(const Row&, std::size_t, int, const PointSnapshot&);
    using ColourOf = CellColour (*)(const Row&, int);

    RecordRowsModel(QStringList headers, TextOf textOf, ColourOf colourOf, QObject* parent = nullptr)
        : RecordListModel(std::move(headers), parent),
          m_textOf(textOf),
          m_colourOf(colourOf),
          m_points(std::make_shared<PointSnapshot>()) {}

    // Empties the list for a new query whose rows are judged with `points`.
    void reset(std::shared_ptr<const PointSnapshot> points) {
        beginResetModel();
        std::vector<Row>().swap(m_rows);  // gives the memory back
        m_points = std::move(points);
        dropAllEditedTexts();
        endResetModel();
    }
    void clear() { reset(m_points); }

    void append(std::vector<Row>&& more) {
        if (more.empty())
            return;
        const int first = static_cast<int>(m_rows.size());
        beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
        m_rows.insert(m_rows.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
        endInsertRows();
    }

    void removeRowAt(std::size_t row) { removeRuns({{row, row}}); }

    // Runs [first, last], the last run first; rows behind them move up and renumber.
    void removeRuns(const RowRuns& runs) {
        if (runs.empty())
            return;
        dropAllEditedTexts();
        for (const auto& [first, last] : runs) {
            if (last >= m_rows.size() || first > last)
                continue;
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(first),
                         m_rows.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            endRemoveRows();
        }
        // The running numbers of every row behind the first removed one changed.
        if (!m_rows.empty())
            emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, 0));
    }

    const std::vector<Row>& rowsData() const { return m_rows; }
    Row& at(std::size_t row) { return m_rows[row]; }
    const PointSnapshot& points() const { return *m_points; }

protected:
    std::size_t rows() const override { return m_rows.size(); }
    std::string cellText(std::size_t row, int column) const override {
        return m_textOf(m_rows[row], row, column, *m_points);
    }
    CellColour cellColour(std::size_t row, int column) const override {
        return m_colourOf(m_rows[row], column);
    }

private:
    TextOf m_textOf;
    ColourOf m_colourOf;
    std::shared_ptr<const PointSnapshot> m_points;
    std::vector<Row> m_rows;
};

}  // namespace vth
