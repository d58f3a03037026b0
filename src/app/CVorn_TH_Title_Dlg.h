#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace vth {

class Recorder;
class CIconButton;

// The title bar: date and time, the current user level, minimise and exit.
class CVorn_TH_Title_Dlg : public QWidget {
    Q_OBJECT
public:
    CVorn_TH_Title_Dlg(Recorder& app, QWidget* parent = nullptr);

    // The two texts as they are drawn now, and the boxes repainted for them.
    QString clockText() const;
    QString userText() const;
    QRect clockBox() const { return m_clockBox; }
    QRect userBox() const { return m_userBox; }
    CIconButton* minimizeButton() const { return m_btnMin; }
    CIconButton* exitButton() const { return m_btnExit; }

    // After a user switch.
    void refreshUser();

signals:
    void minimizeRequested();
    void exitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeItems();

    Recorder& m_app;
    QImage m_background;
    QTimer m_timer;
    QRect m_clockBox;
    QRect m_userBox;
    bool m_placed = false;
    CIconButton* m_btnMin;
    CIconButton* m_btnExit;
};

}  // namespace vth
