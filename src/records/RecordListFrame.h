#pragma once

#include <QWidget>
#include <vector>

#include "records/RecordQuery.h"

class QLabel;

namespace vth {

class CEditListCtrl;
class Recorder;

// The list frame of a records page: the list inside a rounded frame, the progress of a
// query that is listing, and the query's worker. Subclasses run the query and own the
// list's rows and operations.
class RecordListFrame : public QWidget {
    Q_OBJECT
public:
    RecordListFrame(Recorder& app, std::vector<int> columnPercents, QWidget* parent = nullptr);

    CEditListCtrl* list() const { return m_list; }
    bool busy() const { return m_busy; }
    QLabel* progressLabel() const { return m_progress; }

    // Starts a query (stopping one that is listing); the query button stays disabled
    // until the list is complete.
    virtual void runQuery(const QueryRequest& request) = 0;
    // Stops a query that is listing; the rows listed so far stay.
    virtual void stopQuery() = 0;
    // "导出历史数据" and "打印历史数据" of the list as shown.
    virtual void OnExport() = 0;
    virtual void OnPrint() = 0;

    // The frame's rounded rectangle in its client area.
    QRect frameRect() const;

signals:
    void busyChanged(bool busy);

protected:
    void setBusy(bool busy);
    void showProgress(std::size_t rows);
    void hideProgress();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    Recorder& m_app;

private:
    void placeList();
    void placeProgress();

    CEditListCtrl* m_list;
    QLabel* m_progress;
    std::vector<int> m_columnPercents;
    bool m_busy = false;
    bool m_widthsSet = false;
};

}  // namespace vth
