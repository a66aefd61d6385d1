// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputList.h"
#include "Failure.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tessaline {
namespace {

// The list is given the same single column as the window gives it, and a size large enough for
// hit-testing.
class InputListTest : public testing::Test {
protected:
    InputListTest() {
        list.addColumn(QStringLiteral("CSV File(s)"));
        list.resize(400, 200);
    }
    QStringList texts() const { return list.texts(); }
    InputList list;
};

TEST_F(InputListTest, EntriesAreAppendedInOrderDuplicatesIncluded) {
    EXPECT_EQ(list.count(), 0);
    for (const char* text : {"/a.csv", "/b.csv", "/a.csv"})
        list.append(QLatin1String(text));
    EXPECT_EQ(texts(), (QStringList{"/a.csv", "/b.csv", "/a.csv"}));
    EXPECT_EQ(list.columnCount(), 1);
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("CSV File(s)"));
}

// Positions count from 1: setText(1) replaces "A", and removeAt(2) removes "B", leaving Z, C, D.
TEST_F(InputListTest, PositionsCountFromOneAndRemovalMovesLaterEntriesUp) {
    for (const char* text : {"A", "B", "C", "D"})
        list.append(QLatin1String(text));
    list.setText(1, QStringLiteral("Z"));
    list.removeAt(2);
    EXPECT_EQ(texts(), (QStringList{"Z", "C", "D"}));
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

// Position 0, a negative position and count + 1 all throw Failure with "Index out of bounds", and
// the entry stays unchanged.
TEST_F(InputListTest, PositionsOutsideTheListFail) {
    list.append(QStringLiteral("only"));
    for (int position : {0, -1, 2}) {
        EXPECT_THROW(list.text(position), Failure) << position;
        EXPECT_THROW(list.setText(position, QStringLiteral("x")), Failure) << position;
        EXPECT_THROW(list.removeAt(position), Failure) << position;
        EXPECT_THROW(list.selectPosition(position), Failure) << position;
    }
    try {
        list.text(2);
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), QStringLiteral("Index out of bounds"));
    }
    EXPECT_EQ(list.text(1), QStringLiteral("only"));
}

TEST_F(InputListTest, SelectionAndHitTestUsePositions) {
    for (const char* text : {"A", "B", "C"})
        list.append(QLatin1String(text));
    // 0 means that no entry is selected.
    EXPECT_EQ(list.selectedPosition(), 0);
    list.selectPosition(2);
    EXPECT_EQ(list.selectedPosition(), 2);

    const QRect second = list.visualItemRect(list.topLevelItem(1));
    // Hit-testing returns 1-based positions, and empty space below the last entry gives 0.
    EXPECT_EQ(list.positionAt(second.center()), 2);
    EXPECT_EQ(list.positionAt(QPoint(5, list.viewport()->height() - 2)), 0);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.topLevelItem(2)).center());
    // Clicking the third row selects position 3.
    EXPECT_EQ(list.selectedPosition(), 3);
}

TEST_F(InputListTest, MakeVisibleScrollsToTheEntry) {
    for (int i = 1; i <= 200; ++i)
        list.append(QStringLiteral("/entry%1.csv").arg(i));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // makeVisible takes a 1-based position, so entry 150 is topLevelItem(149).
    list.makeVisible(150);
    const QRect rect = list.visualItemRect(list.topLevelItem(149));
    EXPECT_TRUE(list.viewport()->rect().contains(rect.center()));
}

TEST_F(InputListTest, PointerAndDragMode) {
    list.setPointer(QCursor(Qt::PointingHandCursor));
    EXPECT_EQ(list.pointer().shape(), Qt::PointingHandCursor);
    list.setDragEnabled(true);
    // The manual drag mode turns dragging off even after it was enabled.
    list.setDragModeManual();
    EXPECT_FALSE(list.dragEnabled());
}

TEST_F(InputListTest, EntriesCannotBeEditedOrExpanded) {
    list.append(QStringLiteral("/a.csv"));
    QTreeWidgetItem* item = list.topLevelItem(0);
    EXPECT_FALSE(item->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(list.rootIsDecorated());
}

} // namespace
} // namespace tessaline
