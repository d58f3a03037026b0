#pragma once

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <memory>

namespace vth {

// One entry of a record list's right-click menu.
template <typename Page>
struct RecordMenuItem {
    const char* name;  // objectName of the action
    const char* text;
    void (Page::*operation)();
};

// Shows the menu, made afresh, and runs the chosen entry once the menu is gone, so the
// entry's own dialogs and questions do not open over it.
template <typename Page, std::size_t N>
void RunRecordMenu(Page* page, const RecordMenuItem<Page> (&items)[N], const QString& title,
                   const QString& objectName, const QPoint& globalPos) {
    std::unique_ptr<QMenu> menu(new QMenu(title, page));
    menu->setObjectName(objectName);
    for (std::size_t i = 0; i < N; ++i) {
        QAction* a = menu->addAction(QString::fromUtf8(items[i].text));
        a->setObjectName(QString::fromUtf8(items[i].name));
        a->setData(QVariant::fromValue<qulonglong>(i));
    }
    QAction* chosen = menu->exec(globalPos);
    if (!chosen)
        return;
    const auto entry = chosen->data().value<qulonglong>();
    menu.reset();
    (page->*items[entry].operation)();
}

}  // namespace vth
