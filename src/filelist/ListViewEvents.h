// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QDropEvent;
class QMimeData;

namespace tessaline {

class InputList;

// The events of the input list as the window handles them, made from Qt's events on the list and
// its viewport: an entry clicked, double-click, key down, the mouse pressed, moved and released,
// and drags over and drops onto the list. Attaching makes the whole list a drop target and lets it
// report moves without a button held. The list must outlive this object, or be destroyed with it.
class ListViewEvents : public QObject {
    Q_OBJECT
public:
    explicit ListViewEvents(InputList& list);
    ~ListViewEvents() override;

signals:
    // An entry was pressed with the left button; Qt has already selected it.
    void ItemClick();
    // A double-click with the left button on the list. The list itself does nothing more with any
    // double-click.
    void DblClick();
    // `key` is Qt's key code (Qt::Key_Delete, …).
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // `button` is the one pressed or released, `buttons` those held. Positions are in the
    // coordinates of the list's viewport; `screenPosition` is where the pointer is on the screen.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position,
                   QPoint screenPosition);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    // Something is dragged over the list. `effect` holds the action that the drag source
    // proposes; a receiver that sets it to Qt::IgnoreAction refuses the drop.
    void OLEDragOver(const QMimeData* data, Qt::DropAction* effect);
    // A drag that OLEDragOver let through was released over the list.
    void OLEDragDrop(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dragEvent(QDropEvent* drag);

    QPointer<InputList> m_list;
    // The button of the latest press, which Qt's item press does not tell.
    Qt::MouseButton m_pressedButton = Qt::NoButton;
};

} // namespace tessaline
