// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

namespace tessaline {

// The input list: a one-column report view whose entries are bare texts (full paths), numbered
// from 1 in display order. Operations on a position outside 1..count() throw
// Failure("Index out of bounds"), which the reporting procedures turn into a report.
class InputList : public QTreeWidget {
    Q_OBJECT
public:
    explicit InputList(QWidget* parent = nullptr);

    // A column with `header` added after the existing ones; the list starts with none.
    void addColumn(const QString& header);

    int count() const;
    QString text(int position) const;
    // Every entry's text, in list order.
    QStringList texts() const;
    void setText(int position, const QString& text);
    // A new entry at the end, also when an entry with the same text exists.
    void append(const QString& text);
    // That entry gone; later entries move up by one.
    void removeAt(int position);
    // clear() (from QTreeWidget) removes all entries.

    // The position of the entry with the selection (the current entry), 0 when none.
    int selectedPosition() const;
    void selectPosition(int position);

    // The position of the entry under `point` (in the coordinates of the list's viewport, where its
    // mouse events arrive), 0 when there is none.
    int positionAt(const QPoint& point) const;

    void makeVisible(int position);

    // The pointer shown over the entries.
    void setPointer(const QCursor& cursor);
    QCursor pointer() const;

    // Pressing and moving on an entry starts no drag out of the list.
    void setDragModeManual();

    // Whether a movement with a button held selects the entry under the pointer, as Qt's views
    // do; on by default.
    void setSelectionFollowsPointer(bool follows);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* itemAt(int position) const;

    bool m_selectionFollowsPointer = true;
};

} // namespace tessaline
