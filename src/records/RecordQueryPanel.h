#pragma once

#include <QStringList>
#include <QWidget>
#include <ctime>
#include <vector>

#include "records/RecordQuery.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;

namespace vth {

class Recorder;
enum class RecordTable;

// The query panel on the right edge of a records page: the modes, all time, the time
// range, a single-point selector and a several-points list, the query, and the export,
// print and restore buttons. It slides out when the mouse rests on it and in when the
// mouse leaves it for a window that is not one of its own; each slide-out presets the
// time range.
class RecordQueryPanel : public QWidget {
    Q_OBJECT
public:
    // What differs between the pages' panels.
    struct Controls {
        std::vector<const char*> modeNames;  // object names
        std::vector<const char*> modeTexts;
        int initialMode;
        int singleMode;   // the mode that uses the selector
        int severalMode;  // the mode that uses the list
        const char* allTimeText;
        QStringList listHeaders;
        std::vector<int> listWidths;
    };

    RecordQueryPanel(Recorder& app, const Controls& controls, QWidget* parent = nullptr);

    bool tracking() const { return m_bTracking; }
    bool expanded() const { return m_bExpanded; }
    int mode() const;
    // The controls as the query reads them.
    QueryPanelInput input() const;

    // The mouse handlers, also for tests that cannot move a real pointer.
    void OnMouseHover();
    void OnMouseLeave();
    void OnModeChanged();
    void OnAllTimeToggled();
    void OnSelectAll();
    void OnClearAll();
    void OnQuery();
    // "导入历史数据": the page's table from the backup database.
    void OnRestore();

    void setQueryEnabled(bool enabled);
    // The restore button shows only for level 2.
    void refreshForUser();

signals:
    void slideOutRequested();
    void slideInRequested();
    void queryRequested(const QueryRequest& request);
    void exportRequested();
    void printRequested();

protected:
    // The time range shown after a slide-out.
    virtual PanelTimes presetTimes(std::time_t now) const = 0;
    virtual QueryPanelCheck check(const QueryPanelInput& input) const = 0;
    // Fills the selector and the list, at the first showing.
    virtual void fillSelectors() = 0;
    // The table the page lists.
    virtual RecordTable table() const = 0;

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    Recorder& m_app;
    QComboBox* m_single;
    QTreeWidget* m_several;

private:
    const int m_singleMode;
    const int m_severalMode;
    QButtonGroup* m_modes;
    QCheckBox* m_allTime;
    QDateEdit* m_startDate;
    QTimeEdit* m_startTime;
    QDateEdit* m_endDate;
    QTimeEdit* m_endTime;
    QPushButton* m_selectAll;
    QPushButton* m_clearAll;
    QPushButton* m_query;
    QPushButton* m_export;
    QPushButton* m_print;
    QPushButton* m_restore;
    bool m_filled = false;
    bool m_bTracking = false;
    bool m_bExpanded = false;
};

}  // namespace vth
