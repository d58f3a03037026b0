#pragma once

#include <memory>
#include <string>
#include <vector>

#include "link/Recorder.h"
#include "records/QueuedCall.h"
#include "records/RecordChanges.h"
#include "records/RecordListFrame.h"
#include "records/RecordQueryRunner.h"
#include "records/RecordRowsModel.h"
#include "widgets/CEditListCtrl.h"

namespace vth {

// A list frame over rows of one kind: the model, the query worker, and the listing of a
// query in chunks as the worker hands them over.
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
