// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputList.h"

#include "Failure.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace tessaline {

// Starts with no columns, so the first addColumn() call creates column 0, which holds every
// entry's text. Single selection and no edit triggers let an entry only be picked, never edited in
// place.
InputList::InputList(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

// The new column's index is the old column count. With no columns, the first call sets column 0's
// header.
void InputList::addColumn(const QString& header) {
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, header);
}

int InputList::count() const {
    return topLevelItemCount();
}

// Converts a 1-based position to Qt's 0-based row: position 1 is row 0. With three entries, 1 to 3
// pass and 0 or 4 throw. Every public operation that takes a position goes through here.
QTreeWidgetItem* InputList::itemAt(int position) const {
    if (position < 1 || position > count())
        throw Failure(QStringLiteral("Index out of bounds"));
    return topLevelItem(position - 1);
}

QString InputList::text(int position) const {
    return itemAt(position)->text(0);
}

QStringList InputList::texts() const {
    QStringList all;
    all.reserve(count());
    // Each text() call checks bounds again, but positions stay within 1..count() here.
    for (int position = 1; position <= count(); ++position)
        all << text(position);
    return all;
}

void InputList::setText(int position, const QString& text) {
    itemAt(position)->setText(0, text);
}

void InputList::append(const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    // The flags leave out Qt::ItemIsEditable and the drag and drop flags, so the entry can be
    // selected but not edited or dropped onto.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    addTopLevelItem(item);
}

void InputList::removeAt(int position) {
    // Deleting a QTreeWidgetItem takes it out of its tree, so no separate take call is needed.
    delete itemAt(position);
}

int InputList::selectedPosition() const {
    QTreeWidgetItem* item = currentItem();
    // Qt can keep a current item that is not selected, for example after a Ctrl-click clears it.
    // That case counts as no selection.
    if (!item || !item->isSelected())
        return 0;
    return indexOfTopLevelItem(item) + 1;
}

void InputList::selectPosition(int position) {
    setCurrentItem(itemAt(position));
}

int InputList::positionAt(const QPoint& point) const {
    // The base class is named explicitly because the private itemAt(int) hides
    // QTreeWidget::itemAt(QPoint).
    QTreeWidgetItem* item = QTreeWidget::itemAt(point);
    return item ? indexOfTopLevelItem(item) + 1 : 0;
}

void InputList::makeVisible(int position) {
    scrollToItem(itemAt(position));
}

void InputList::setPointer(const QCursor& cursor) {
    // Set on the viewport, where the entries are drawn, so the header keeps its own pointer.
    viewport()->setCursor(cursor);
}

QCursor InputList::pointer() const {
    return viewport()->cursor();
}

void InputList::setDragModeManual() {
    setDragEnabled(false);
}

void InputList::setSelectionFollowsPointer(bool follows) {
    m_selectionFollowsPointer = follows;
}

void InputList::mouseMoveEvent(QMouseEvent* event) {
    // With following off and a button held, the event is accepted and kept from the base view,
    // which would otherwise select the row under the pointer. Moves with no button held still
    // reach the base.
    if (!m_selectionFollowsPointer && event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

} // namespace tessaline
