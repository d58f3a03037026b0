#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "db/DbSession.h"
#include "db/RowView.h"
#include "records/RecordQuery.h"

namespace vth {

// A records page's query worker: one thread, owned by the page's list, that runs one
// query at a time in its own database session and hands the rows over in chunks.
//
// The window thread never waits for it. Chunks and the end of a query are queued here,
// under the runner's lock, and `wake` (called on the worker, must not block) tells the
// window side to take them; a wake is only sent when none is outstanding. A new query
// or `cancel` stops the running one at its next row; the worker closes its session
// before it reports the end, so a message shown then holds no database lock.
template <typename Row>
class RecordQueryRunner {
public:
    static constexpr std::size_t kDefaultChunkRows = 5000;

    using Decoder = std::function<Row(const RowView&)>;

    struct Event {
        uint64_t generation = 0;
        std::vector<Row> rows;                // a chunk, in result order
        std::optional<QueryOutcome> outcome;  // set on the last event of a query
        std::size_t total = 0;                // rows of the query read so far
    };

    explicit RecordQueryRunner(std::function<void()> wake,
                               std::size_t chunkRows = kDefaultChunkRows)
        : m_wake(std::move(wake)), m_chunkRows(chunkRows ? chunkRows : 1) {
        m_thread = std::thread([this] { loop(); });
    }

    ~RecordQueryRunner() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_cancel.store(true);
        }
        m_cv.notify_all();
        m_thread.join();
    }

    RecordQueryRunner(const RecordQueryRunner&) = delete;
    RecordQueryRunner& operator=(const RecordQueryRunner&) = delete;

    // Starts a query, stopping the one running; its generation tags its events.
    uint64_t start(BoundQuery query, Decoder decode) {
        uint64_t generation;
        {
            std::lock_guard lock(m_mutex);
            generation = ++m_generation;
            m_pending = Job{std::move(query), std::move(decode), generation};
            if (m_running)
                m_cancel.store(true);
        }
        m_cv.notify_all();
        return generation;
    }

    // Stops the running or waiting query; it ends with QueryOutcome::Cancelled.
    void cancel() {
        std::unique_lock lock(m_mutex);
        if (m_running)
            m_cancel.store(true);
        if (m_pending) {
            const uint64_t generation = m_pending->generation;
            m_pending.reset();
            pushLocked(lock, Event{generation, {}, QueryOutcome::Cancelled, 0});
        }
    }

    // Everything queued since the last call, oldest first (window thread).
    std::vector<Event> takeEvents() {
        std::lock_guard lock(m_mutex);
        m_wakeSent = false;
        std::vector<Event> out(std::make_move_iterator(m_events.begin()),
                               std::make_move_iterator(m_events.end()));
        m_events.clear();
        return out;
    }

    // No query running or waiting: the end of the last one is queued and its wake sent.
    bool idle() const {
        std::lock_guard lock(m_mutex);
        return !m_running && !m_pending;
    }

private:
    struct Job {
        BoundQuery query;
        Decoder decode;
        uint64_t generation = 0;
    };

    void loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [this] { return m_stop || m_pending.has_value(); });
            if (m_stop)
                return;
            Job job = std::move(*m_pending);
            m_pending.reset();
            m_running = true;
            m_cancel.store(false);
            lock.unlock();
            Event last = run(job);
            lock.lock();
            pushLocked(lock, std::move(last));
            // Idle only once the end is queued and its wake sent.
            lock.lock();
            m_running = false;
        }
    }

    // Reads the query; returns its last event (the rest of the rows and the outcome).
    Event run(Job& job) {
        Event last{job.generation, {}, QueryOutcome::NoConnection, 0};
        DbSession session;
        if (!session.ok())
            return last;
        std::vector<Row> chunk;
        chunk.reserve(m_chunkRows);
        std::size_t total = 0;
        bool stopped = false;
        const bool ok = session.db().ExecuteEach(
            job.query.sql, job.query.params, [&](const RowView& row) {
                if (m_cancel.load(std::memory_order_relaxed)) {
                    stopped = true;
                    return false;
                }
                chunk.push_back(job.decode(row));
                ++total;
                if (chunk.size() == m_chunkRows) {
                    std::unique_lock lock(m_mutex);
                    pushLocked(lock, Event{job.generation, std::move(chunk), std::nullopt, total});
                    chunk = {};
                    chunk.reserve(m_chunkRows);
                }
                return true;
            });
        session.end();
        last.rows = std::move(chunk);
        last.total = total;
        last.outcome = !ok     ? QueryOutcome::StatementFailed
                       : stopped ? QueryOutcome::Cancelled
                                 : QueryOutcome::Complete;
        return last;
    }

    // Queues an event and unlocks; sends a wake when none is outstanding.
    void pushLocked(std::unique_lock<std::mutex>& lock, Event event) {
        m_events.push_back(std::move(event));
        const bool wake = !m_wakeSent;
        m_wakeSent = true;
        lock.unlock();
        if (wake && m_wake)
            m_wake();
    }

    std::function<void()> m_wake;
    const std::size_t m_chunkRows;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::optional<Job> m_pending;  // m_mutex
    std::deque<Event> m_events;    // m_mutex
    uint64_t m_generation = 0;     // m_mutex
    bool m_running = false;        // m_mutex
    std::atomic<bool> m_cancel{false};
    bool m_stop = false;           // m_mutex
    bool m_wakeSent = false;       // m_mutex
    std::thread m_thread;
};

}  // namespace vth
