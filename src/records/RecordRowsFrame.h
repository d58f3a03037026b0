#pragma once

#include <QPointer>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "link/Recorder.h"
#include "records/CVorn_TH_TimeSelectDelDataDlg.h"
#include "records/OffWindowThread.h"
#include "records/QueuedCall.h"
#include "records/RecordChanges.h"
#include "records/RecordListFrame.h"
#include "records/RecordQueryRunner.h"
#include "records/RecordRowsModel.h"
#include "records/RecordTime.h"
#include "widgets/CEditListCtrl.h"

namespace vth {

// A list frame over rows of one kind: the model, the query worker, the listing of a
// query in chunks as the worker hands them over, and the deletions of the list's menu.
template <typename Row>
class RecordRowsFrame : public RecordListFrame {
public:
    using Model = RecordRowsModel<Row>;
    using Runner = RecordQueryRunner<Row>;

    RecordRowsFrame(Recorder& app, RecordTable table, QStringList headers,
                    typename Model::TextOf textOf, typename Model::ColourOf colourOf,
                    std::vector<int> columnPercents, QWidget* parent)
        : RecordListFrame(app, std::move(columnPercents), parent),
          m_table(table),
          m_model(new Model(std::move(headers), textOf, colourOf, this)),
          m_wake(new QueuedCall([this] { takeQueryEvents(); }, this)) {
        list()->setModel(m_model);
        QueuedCall* wake = m_wake;
        m_runner = std::make_unique<Runner>([wake] { wake->post(); });
    }

    ~RecordRowsFrame() override {
        m_runner.reset();  // joined before the list it fills goes
    }

    Model* model() const { return m_model; }
    // No query listing and the worker idle: every row of the last query is in.
    bool queryIdle() const { return !m_generation && m_runner->idle(); }

    void runQuery(const QueryRequest& request) override {
        auto points = std::make_shared<const PointSnapshot>(m_app.points());
        m_model->reset(points);
        m_severalPoints = isSeveralPoints(request);
        queryStarting();
        setBusy(true);
        showProgress(0);
        m_generation = m_runner->start(buildQuery(request), decoder(std::move(points)));
    }

    void stopQuery() override {
        if (!m_generation)
            return;
        m_runner->cancel();
        finishQuery(QueryOutcome::Cancelled);
    }

protected:
    virtual BoundQuery buildQuery(const QueryRequest& request) const = 0;
    virtual typename Runner::Decoder decoder(std::shared_ptr<const PointSnapshot> points) const = 0;
    virtual bool isSeveralPoints(const QueryRequest& request) const = 0;
    virtual void queryStarting() {}
    // The query has ended; the query button may come back.
    virtual void queryEnded() { setBusy(false); }

    // The menu's deletions. Each stops a query that is listing first (a list still
    // filling would put rows back behind the change) and runs the database work off the
    // window thread, which the frame may not outlive.
    using OldValueText = std::string (*)(const Row&);
    using RowsInRange = RowRuns (*)(const Model&, const DeleteRange&);

    // The listed row `row`, after a yes to `question`; its point is the one named in
    // `nameColumn`. The row leaves the list whatever the database did.
    void deleteListedRow(int row, const char* question, int nameColumn, OldValueText oldText) {
        if (row < 0 || static_cast<std::size_t>(row) >= m_model->rowsData().size())
            return;
        if (!m_app.notifier().askYesNo(question, kNoticeCaption))
            return;
        stopQuery();
        const Row r = m_model->rowsData()[static_cast<std::size_t>(row)];
        const int id = PointIdByName(m_app.points(), m_model->text(row, nameColumn).toStdString());
        const std::string saveTime = SaveTimeOf(r.time);
        const std::string old = oldText(r);
        const int32_t level = m_app.UserLevel();
        QPointer<RecordRowsFrame> self(this);
        RunOffWindowThread([&] {
            return DeleteOneRecord(m_table, id, saveTime, old, level, std::time(nullptr));
        });
        if (self)
            m_model->removeRowAt(static_cast<std::size_t>(row));
    }

    // The range the operator picks; the list drops the rows `rowsInRange` finds only when
    // the database dropped them.
    void deleteChosenRange(RowsInRange rowsInRange) {
        DeleteRange range;
        {
            CVorn_TH_TimeSelectDelDataDlg dlg(m_app, this);
            if (dlg.exec() != QDialog::Accepted)
                return;
            range = dlg.deleteRange();
        }
        stopQuery();
        const int32_t level = m_app.UserLevel();
        QPointer<RecordRowsFrame> self(this);
        const ChangeResult result = RunOffWindowThread(
            [&] { return DeleteRecordRange(m_table, range, level, std::time(nullptr)); });
        if (!self)
            return;
        if (const auto message = RangeDeleteMessage(m_table, result.outcome))
            m_app.notifier().showMessage(*message);
        if (self && RangeDeleteTrimsList(m_table, result.outcome))
            m_model->removeRuns(rowsInRange(*m_model, range));
    }

    // Every stored row, after a yes to `question`.
    void deleteAllRows(const char* question) {
        if (!m_app.notifier().askYesNo(question, kNoticeCaption))
            return;
        stopQuery();
        const int32_t level = m_app.UserLevel();
        QPointer<RecordRowsFrame> self(this);
        const ChangeResult result = RunOffWindowThread(
            [&] { return DeleteAllRecords(m_table, level, std::time(nullptr)); });
        if (!self)
            return;
        // Emptied only when the rows are gone: the list never shows less than is stored.
        if (result.outcome == ChangeOutcome::Done)
            m_model->clear();
        if (const auto message = ClearMessage(result.outcome))
            m_app.notifier().showMessage(*message);
    }

private:
    void takeQueryEvents() {
        std::size_t listed = m_model->rowsData().size();
        for (auto& e : m_runner->takeEvents()) {
            if (e.generation != m_generation)
                continue;  // rows of a query stopped since
            m_model->append(std::move(e.rows));
            if (e.outcome) {
                finishQuery(*e.outcome);
                return;
            }
            listed = e.total;
        }
        if (m_generation)
            showProgress(listed);
    }

    void finishQuery(QueryOutcome outcome) {
        m_generation = 0;
        hideProgress();
        queryEnded();
        const std::string failure = QueryFailureText(m_table, m_severalPoints, outcome);
        if (!failure.empty()) {
            m_model->clear();
            m_app.notifier().showMessage(failure);
        }
    }

    RecordTable m_table;
    Model* m_model;
    QueuedCall* m_wake;
    std::unique_ptr<Runner> m_runner;
    uint64_t m_generation = 0;  // of the query being listed; 0: none
    bool m_severalPoints = false;
};

}  // namespace vth
