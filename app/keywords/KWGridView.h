#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QTableView>

#include "app/keywords/KWRecord.h"

class KWGridModel;

// The keyword grid's view. It keeps the current row and the selection together: the current row
// is framed (a dotted outline, never a fill that could pass for a selection), and a row that the
// program or a navigation key makes current is selected alone. Only the user's Ctrl+click or
// Ctrl+Space and a find that found nothing leave the selection empty, and then the commands have
// nothing to act on. Its columns fit their captions in its font; refreshes keep the selected
// keywords.
class KWGridView final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KWGridView)

public:
    KWGridView(KWGridModel* model, QWidget* parent);

    // -1 when no row is current.
    int currentRow() const;
    // The selected rows in grid order.
    QList<int> selectedRowList() const;
    // The row a one-keyword command takes: the current row when it is selected, else the first
    // selected row; -1 when nothing is selected.
    int pickedRow() const;

    // Each moves the frame to the row (the last one when it is past the end): keeping the
    // selection as it is; selecting the row alone.
    void frameRow(int row);
    void placeRowAlone(int row);

    // The keyword ids of the rows, and of the selected rows.
    QList<int> idsOf(const QList<int>& rows) const;
    QList<int> selectedIds() const;
    // Selects the rows that exist, after clearing the selection when clearFirst.
    void selectRows(const QList<int>& rows, bool clearFirst = true);
    // A find's answer: none leaves the selection alone; otherwise the row found is selected alone
    // and shown, or nothing is selected.
    void showFound(std::optional<int> row);
    // The id of the first row after the first of the rows that is not among them; 0 when none.
    int followingId(const QList<int>& rows) const;
    // After a rank of rows whose first stood at firstRow with the id firstId, and followingId as
    // followingId gave it before: when the ranked keyword left the grid, the keyword that followed
    // it is framed and selected alone (when it left too, the row now standing at firstRow), as in
    // a list box; otherwise the current row is selected too.
    void settleAfterRank(int firstRow, int firstId, int followingId);

    // Brings the rows in line with the store's records (at most rowCap): the selected keywords stay
    // selected and the current keyword keeps the frame.
    void refreshKeepingSelection(const KWRecords& records, int rowCap);

    void keyboardSearch(const QString& search) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sizeColumns();
    void placeCurrentAfterRefresh(int rowBefore, int idBefore);
    QModelIndex rowIndex(int row) const;
    QRect rowRect(int row) const;
    void updateRow(int row);

    KWGridModel* m_model;
};
