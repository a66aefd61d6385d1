// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListViewEvents.h"

#include "InputList.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tessaline {

// m_list is a QPointer, so if the list is destroyed first it reads as null and both the filter and
// the destructor do nothing. Keys arrive at the list, and mouse events arrive at its viewport.
ListViewEvents::ListViewEvents(InputList& list) : m_list(&list) {
    // The whole list takes drops: the viewport for drags over the entries, the list itself for
    // drags over its column header and its frame, which take none of their own.
    list.setAcceptDrops(true);
    list.viewport()->setAcceptDrops(true);
    // Without tracking, the viewport receives moves only while a button is held, and MouseMove
    // would never fire for hovering.
    list.viewport()->setMouseTracking(true);
    list.installEventFilter(this);
    list.viewport()->installEventFilter(this);
    // itemPressed does not say which button was used. The filter sees the press before the view
    // handles it and stores m_pressedButton, so the value is current when this lambda runs.
    connect(&list, &QTreeWidget::itemPressed, this, [this] {
        if (m_pressedButton == Qt::LeftButton)
            emit ItemClick();
    });
}

ListViewEvents::~ListViewEvents() {
    if (m_list) {
        m_list->removeEventFilter(this);
        m_list->viewport()->removeEventFilter(this);
    }
}

bool ListViewEvents::eventFilter(QObject* watched, QEvent* event) {
    // After the list is gone, every event passes through untouched.
    if (!m_list)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        // Drags are taken only from the two watched objects; anything else goes on normally.
        if (watched != m_list.data() && watched != m_list->viewport())
            return false;
        // Drag events never reach the tree's own handlers, because dragEvent() always returns
        // true.
        return dragEvent(static_cast<QDropEvent*>(event));
    }
    if (watched == m_list.data()) {
        if (type == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            emit KeyDown(key->key(), key->modifiers());
        }
        // Key presses are reported and still handled by the list, so its arrow-key navigation
        // keeps working.
        return false;
    }
    if (watched != m_list->viewport())
        return false;

    switch (type) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressedButton = mouse->button();
        // Returns false, so the view still selects the entry and emits itemPressed afterwards.
        emit MouseDown(mouse->button(), mouse->modifiers(), mouse->position().toPoint());
        return false;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        emit MouseMove(mouse->buttons(), mouse->modifiers(), mouse->position().toPoint(),
                       mouse->globalPosition().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        emit MouseUp(mouse->button(), mouse->modifiers(), mouse->position().toPoint());
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            emit DblClick();
        // Returning true stops the tree from acting on the double-click at all.
        return true;
    default:
        return false;
    }
}

bool ListViewEvents::dragEvent(QDropEvent* drag) {
    // A receiver that leaves `effect` unchanged accepts the source's proposed action.
    Qt::DropAction effect = drag->proposedAction();
    emit OLEDragOver(drag->mimeData(), &effect);
    if (effect == Qt::IgnoreAction) {
        drag->ignore();
        return true;
    }
    drag->setDropAction(effect);
    // Qt sends DragMove and Drop only after DragEnter has been accepted, so refusing at enter ends
    // the whole drag.
    drag->accept();
    if (drag->type() == QEvent::Drop)
        emit OLEDragDrop(drag->mimeData());
    return true;
}

} // namespace tessaline
