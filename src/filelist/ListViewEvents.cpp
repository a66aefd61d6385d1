#include "ListViewEvents.h"

#include "InputList.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tessaline {

ListViewEvents::ListViewEvents(InputList& list) : m_list(&list) {
    // The drop events reach the viewport, and only when it takes drops.
    list.viewport()->setAcceptDrops(true);
    list.viewport()->setMouseTracking(true);
    list.installEventFilter(this);
    list.viewport()->installEventFilter(this);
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
    if (!m_list)
        return false;
    if (watched == m_list.data()) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            emit KeyDown(key->key(), key->modifiers());
        }
        return false;
    }
    if (watched != m_list->viewport())
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressedButton = mouse->button();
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
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drag = static_cast<QDropEvent*>(event);
        Qt::DropAction effect = drag->proposedAction();
        emit OLEDragOver(drag->mimeData(), &effect);
        if (effect == Qt::IgnoreAction) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(effect);
        drag->accept();
        if (event->type() == QEvent::Drop)
            emit OLEDragDrop(drag->mimeData());
        return true;
    }
    default:
        return false;
    }
}

} // namespace tessaline
