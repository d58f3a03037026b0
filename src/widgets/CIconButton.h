#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace vth {

// A button that is only its picture, drawn over whatever lies behind it: the normal
// picture, and the highlighted one while the pointer is over it. Given only the
// highlighted picture it shows that one all the time (the current page's button).
class CIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CIconButton(QWidget* parent = nullptr);

    void setIcons(const QPixmap& highlighted, const QPixmap& normal = QPixmap());
    // True when the highlighted picture is what the button draws now.
    bool showsHighlighted() const;
    bool hasNormalIcon() const { return !m_normal.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap m_highlighted;
    QPixmap m_normal;
    bool m_hover = false;
};

}  // namespace vth
