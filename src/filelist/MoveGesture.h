// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QPersistentModelIndex>
#include <QPoint>

namespace tessaline {

class InputList;

// Moving an entry of the input list with the mouse. Once an entry has been clicked, every
// movement with the button held that reaches another entry exchanges the two entries' texts, so
// the dragged path lands under the pointer and the other takes the place it left; a jump over
// several rows exchanges just those two. Entries with equal texts are never exchanged. The set of
// paths never changes. While an entry travels it alone has the selection: the list's own
// selecting under the pointer is off, since after a scroll at the edge another row lies there.
class MoveGesture {
public:
    // While an entry travels, a pointer above this screen row scrolls the list up by one entry…
    static constexpr int kUpperScrollLine = 305;
    // …and one below this row scrolls it down by one.
    static constexpr int kLowerScrollLine = 364;

    // The gesture does all the scrolling while an entry travels: the list's own scrolling at its
    // edges is switched off.
    explicit MoveGesture(InputList& list);

    // An entry was clicked: the list shows `dragPointer`, starts no drag out of itself, and the
    // selected entry becomes the one that travels.
    void itemClick(const QCursor& dragPointer);
    void mouseDown();
    // `position` in the coordinates of the list's viewport, `screenY` the pointer's row on the
    // screen.
    void mouseMove(const QPoint& position, int screenY);
    // The button is up; the list shows the arrow again.
    void mouseUp();

private:
    // The position of the travelling entry, 0 when there is none (never clicked, or removed since).
    int dragPosition() const;
    QPersistentModelIndex entryAt(int position) const;

    InputList& m_list;
    bool m_isMouseDown = false;
    // Follows its entry when entries before it are removed, and goes invalid when it is removed.
    QPersistentModelIndex m_dragItem;
};

} // namespace tessaline
