#pragma once

#include <QWidget>

namespace vth {

class RecordListFrame;
class RecordQueryPanel;

// A records page: the list frame on the left and the query panel on the right edge,
// which is a 1-pixel strip until the mouse rests on it and then slides out to 250 pixels.
// Leaving the page stops a query that is still listing.
class RecordPageContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlidInWidth = 1;
    static constexpr int kSlidOutWidth = 250;

    explicit RecordPageContainer(QWidget* parent = nullptr);

    bool expanded() const { return m_expanded; }

protected:
    // Called by the subclass once both children exist.
    void setChildren(RecordListFrame* frame, RecordQueryPanel* panel);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLayout(bool expanded);

    RecordListFrame* m_frame = nullptr;
    RecordQueryPanel* m_panel = nullptr;
    bool m_expanded = false;
};

}  // namespace vth
