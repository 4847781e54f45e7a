/*
 * Keeps an item view's current row and its selection together: Place makes a valid index current
 * and selects its whole row alone, and the other two choose which index to place.
 */
#include "app/keywords/PickedRow.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

void PickedRow::Place(QAbstractItemView& view, const QModelIndex& index)
{
    QItemSelectionModel* selection = view.selectionModel();
    if (selection == nullptr || !index.isValid())
        return;
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PickedRow::SelectCurrent(QAbstractItemView& view)
{
    Place(view, view.currentIndex());
}

void PickedRow::TakeFocus(QAbstractItemView& view, Qt::FocusReason reason)
{
    if (reason == Qt::MouseFocusReason || view.model() == nullptr || view.currentIndex().isValid())
        return;
    // Row 0 under the root index; on an empty model that index is invalid, so Place does nothing.
    Place(view, view.model()->index(0, 0, view.rootIndex()));
}
