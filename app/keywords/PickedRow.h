#pragma once

#include <QtCore/qnamespace.h>

class QAbstractItemView;
class QModelIndex;

// Where the program itself puts an item view's current row (its frame), that row is selected
// alone: the frame and the selection move together.
class PickedRow {
public:
    // Makes the index's row current and selects it alone.
    static void Place(QAbstractItemView& view, const QModelIndex& index);
    // Selects the current row alone.
    static void SelectCurrent(QAbstractItemView& view);
    // Before the view takes the focus by the keyboard or the program: with no current row the
    // first row is placed. A current row keeps the selection as it is, empty or not. A click
    // picks its row itself.
    static void TakeFocus(QAbstractItemView& view, Qt::FocusReason reason);
};
