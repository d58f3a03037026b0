#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <map>

namespace vth {

class Recorder;
class CIconButton;

// The left button bar: page buttons 1000…1005 and the settings buttons 1006…1009.
class CVorn_TH_Btn_Dlg : public QWidget {
    Q_OBJECT
public:
    // Page buttons and the page (dialog template) each shows.
    static int pageOfButton(int buttonId);  // 0 for a button that shows no page

    CVorn_TH_Btn_Dlg(Recorder& app, QWidget* parent = nullptr);

    CIconButton* button(int buttonId) const;
    // Opens the audit trail; for level 2 only.
    QAbstractButton* auditButton() const { return m_audit; }
    // The page button shown as current: only its highlighted picture.
    int currentButton() const { return m_current; }
    void setCurrentPage(int templateId);

signals:
    void pageRequested(int templateId);
    void userSwitched(int level);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onButton(int buttonId);
    bool permitted(int lowestLevel = 1);
    void placeButtons();

    Recorder& m_app;
    QImage m_background;
    std::map<int, CIconButton*> m_buttons;
    QAbstractButton* m_audit = nullptr;
    int m_current = 1000;
    bool m_placed = false;
};

}  // namespace vth
