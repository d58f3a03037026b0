// The records list widget: its look, in-place editing with the check call, right clicks.
#include "widgets/CEditListCtrl.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <memory>
#include <vector>

#include "UiTestSupport.h"
#include "widgets/EditListHeaderView.h"

using namespace vth;

namespace {

const QString kBlock = QString(4, QChar(0x2588));  // full blocks: pixels of the pen colour

struct CheckCall {
    int row, column;
    QString text;
    QString cellWhileChecking;
};

class EditList : public ::testing::Test {
protected:
    void SetUp() override {
        test::useDesignFonts();
        model.setColumnCount(4);
        model.setHorizontalHeaderLabels({"编号", "名称", "温度值", "湿度值"});
        for (int r = 0; r < 3; ++r)
            model.appendRow({new QStandardItem(QString::number(r + 1)),
                             new QStandardItem(QStringLiteral("库房")), new QStandardItem("25.3"),
                             new QStandardItem("60.1")});
        list.setModel(&model);
        list.resize(480, 200);
        for (int c = 0; c < 4; ++c) list.setColumnWidth(c, 110);
        list.setCheckCall([this](int row, int column, const QString& text) {
            calls.push_back({row, column, text, model.item(row, column)->text()});
            return answer;
        });
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    QPoint cellCenter(int row, int column) {
        return list.visualRect(model.index(row, column)).center();
    }

    // The editor open now; closed ones wait for their deletion a while.
    QLineEdit* openEditor() {
        for (QLineEdit* e : list.findChildren<QLineEdit*>("cellEditor"))
            if (e->isVisible())
                return e;
        return nullptr;
    }

    QLineEdit* openEditor(int row, int column) {
        const QPoint at = cellCenter(row, column);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        test::pumpUntil([&] { return openEditor() != nullptr; }, std::chrono::milliseconds(300));
        return openEditor();
    }

    void edit(int row, int column, const QString& text) {
        QLineEdit* editor = openEditor(row, column);
        ASSERT_NE(editor, nullptr);
        test::typeInto(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // Counts the pixels of exactly `colour` inside a cell.
    int pixelsOf(const QImage& image, int row, int column, const QColor& colour) {
        const QRect r = list.visualRect(model.index(row, column));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += image.pixelColor(x, y) == colour;
        return n;
    }

    QStandardItemModel model;
    CEditListCtrl list;
    std::vector<CheckCall> calls;
    int answer = 1;
};

}  // namespace

TEST_F(EditList, HeaderIsAGradientSevenDarkerEachPixelRow) {
    EXPECT_EQ(EditListHeaderView::gradientAt(0), QColor(0, 192, 252));
    EXPECT_EQ(EditListHeaderView::gradientAt(1), QColor(0, 185, 245));
    EXPECT_EQ(EditListHeaderView::gradientAt(27), QColor(0, 3, 63));
    EXPECT_EQ(EditListHeaderView::gradientAt(28), QColor(0, 0, 56));
    EXPECT_EQ(EditListHeaderView::gradientAt(40), QColor(0, 0, 0));

    EditListHeaderView* header = list.listHeader();
    const int usual = header->fontMetrics().height() + 6;
    EXPECT_EQ(header->height(), qRound(usual * 1.3));
    EXPECT_TRUE(header->sectionsMovable());
    const QImage image = header->grab().toImage();
    // A column of pixels left of the centred text.
    for (int y = 0; y < header->height(); ++y)
        EXPECT_EQ(image.pixelColor(4, y), EditListHeaderView::gradientAt(y)) << y;
}

TEST_F(EditList, ColumnsAlternateTheirBackgroundsAndCellsTheirTextColours) {
    EXPECT_EQ(list.columnBackground(0), QColor(10, 150, 20));
    EXPECT_EQ(list.columnBackground(1), QColor(30, 100, 90));
    EXPECT_EQ(list.columnBackground(6), QColor(10, 150, 20));
    EXPECT_EQ(list.columnBackground(7), QColor(30, 100, 90));
    EXPECT_EQ(list.defaultTextColor(), QColor(0, 255, 255));
    EXPECT_EQ(list.verticalHeader()->defaultSectionSize(), 20);
    EXPECT_EQ(list.rowHeight(2), 20);

    model.item(1, 2)->setText(kBlock);
    model.item(1, 2)->setForeground(QColor(255, 0, 0));
    model.item(1, 3)->setText(kBlock);
    // No selection and no current cell, whose marks would cover the backgrounds.
    list.clearSelection();
    list.selectionModel()->clearCurrentIndex();
    const QImage image = list.viewport()->grab().toImage();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const QRect cell = list.visualRect(model.index(r, c));
            EXPECT_EQ(image.pixelColor(cell.left() + 2, cell.top() + 2), list.columnBackground(c))
                << r << "," << c;
        }

    EXPECT_GT(pixelsOf(image, 1, 2, QColor(255, 0, 0)), 20);
    EXPECT_EQ(pixelsOf(image, 1, 2, QColor(0, 255, 255)), 0);
    EXPECT_GT(pixelsOf(image, 1, 3, QColor(0, 255, 255)), 20);
    EXPECT_EQ(pixelsOf(image, 1, 3, QColor(255, 0, 0)), 0);
}

TEST_F(EditList, EditingIsOffUntilSwitchedOn) {
    EXPECT_FALSE(list.editingEnabled());
    EXPECT_EQ(openEditor(0, 2), nullptr);
    list.setEditingEnabled(true);
    EXPECT_NE(openEditor(0, 2), nullptr);
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    list.setEditingEnabled(false);
    test::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(openEditor(1, 2), nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EditList, TheCheckSeesTheNewTextAndRefusalPutsTheOldBack) {
    list.setEditingEnabled(true);
    struct Case {
        int answer;
        QString kept;
    };
    const Case cases[] = {{0, "25.3"}, {2, "25.3"}, {-1, "25.3"}, {1, "12.5"}};
    for (const Case& c : cases) {
        model.item(2, 2)->setText("25.3");
        calls.clear();
        answer = c.answer;
        QSignalSpy checked(&list, &CEditListCtrl::editChecked);
        edit(2, 2, "12.5");
        ASSERT_TRUE(test::pumpUntil([&] { return checked.count() == 1; })) << c.answer;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].row, 2);
        EXPECT_EQ(calls[0].column, 2);
        EXPECT_EQ(calls[0].text, "12.5");
        EXPECT_EQ(calls[0].cellWhileChecking, "12.5");
        EXPECT_EQ(model.item(2, 2)->text(), c.kept) << c.answer;
        EXPECT_EQ(checked.at(0).at(2).toBool(), c.answer == 1);
    }
}

TEST_F(EditList, AnEditThatChangesNothingIsNotChecked) {
    list.setEditingEnabled(true);
    QLineEdit* editor = openEditor(0, 3);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(model.item(0, 3)->text(), "60.1");
}

// A check that shows a message takes the focus from the list: the edit must not be
// committed a second time when that happens.
TEST_F(EditList, ACheckThatShowsAMessageRunsOnce) {
    list.setEditingEnabled(true);
    int runs = 0;
    list.setCheckCall([&](int, int, const QString&) {
        ++runs;
        auto seen = test::handleNextModal(nullptr);
        QMessageBox box(QMessageBox::NoIcon, "", "请输入数字!", QMessageBox::Ok, &list);
        box.exec();
        EXPECT_TRUE(*seen);
        return 0;
    });
    edit(1, 2, "abc");
    ASSERT_TRUE(test::pumpUntil([&] { return runs >= 1; }));
    test::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(model.item(1, 2)->text(), "25.3");
    EXPECT_EQ(openEditor(), nullptr);
}

TEST_F(EditList, RightClickNamesTheRowOrMinusOne) {
    QSignalSpy clicked(&list, &CEditListCtrl::rightClicked);
    emit list.customContextMenuRequested(cellCenter(1, 0));
    const QPoint below(10, list.visualRect(model.index(2, 0)).bottom() + 30);
    emit list.customContextMenuRequested(below);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), -1);
}
