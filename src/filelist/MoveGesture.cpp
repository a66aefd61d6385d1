// SPDX-License-Identifier: GPL-3.0-or-later
#include "MoveGesture.h"

#include "InputList.h"

namespace tessaline {

MoveGesture::MoveGesture(InputList& list) : m_list(list) {
    // Otherwise the view would scroll at its edges as well as mouseMove() doing so, and the row
    // under the pointer would shift twice.
    m_list.setAutoScroll(false);
}

void MoveGesture::itemClick(const QCursor& dragPointer) {
    m_list.setPointer(dragPointer);
    m_list.setDragModeManual();
    const int selected = m_list.selectedPosition();
    // With nothing selected, m_dragItem is invalid, and the list goes on selecting under the
    // pointer as usual.
    m_dragItem = selected > 0 ? entryAt(selected) : QPersistentModelIndex();
    m_list.setSelectionFollowsPointer(!m_dragItem.isValid());
}

void MoveGesture::mouseDown() {
    m_isMouseDown = true;
}

void MoveGesture::mouseMove(const QPoint& position, int screenY) {
    if (!m_isMouseDown)
        return;
    const int hit = m_list.positionAt(position);
    const int drag = dragPosition();
    if (hit == 0 || drag == 0)
        return;
    const QString dragged = m_list.text(drag);
    const QString other = m_list.text(hit);
    // This also covers hit == drag, since a row's text always equals itself.
    if (dragged == other)
        return;
    // Example: dragging from 2 to 5 exchanges the texts of 2 and 5, selects 5, and rows 3 and 4
    // stay as they were.
    m_list.setText(drag, other);
    m_list.setText(hit, dragged);
    m_list.selectPosition(hit);
    m_dragItem = entryAt(hit);
    // Example: with screenY 300 and hit 4, entry 3 is scrolled into view. At hit 1 there is
    // nothing above, so no scroll happens.
    if (screenY < kUpperScrollLine && hit >= 2)
        m_list.makeVisible(hit - 1);
    else if (screenY > kLowerScrollLine && hit < m_list.count())
        m_list.makeVisible(hit + 1);
}

void MoveGesture::mouseUp() {
    m_isMouseDown = false;
    // m_dragItem is kept; only a later itemClick() replaces it.
    m_list.setSelectionFollowsPointer(true);
    m_list.setPointer(QCursor(Qt::ArrowCursor));
}

int MoveGesture::dragPosition() const {
    // The persistent index tracks its row through removals elsewhere, so the position stays
    // correct.
    return m_dragItem.isValid() ? m_dragItem.row() + 1 : 0;
}

QPersistentModelIndex MoveGesture::entryAt(int position) const {
    return QPersistentModelIndex(m_list.model()->index(position - 1, 0));
}

} // namespace tessaline
