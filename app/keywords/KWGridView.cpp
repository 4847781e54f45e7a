/*
 * A table view of the keyword grid model with whole-row selection and no editing. While it has
 * focus it draws its own dotted frame around the current row, in place of the per-cell focus mark
 * the delegate strips. Keyboard moves and type-ahead select the row they land on alone, and
 * focus-in goes through PickedRow before the view's own handling. Callers work in model rows and
 * keyword ids: they read the selection as sorted rows or ids and select rows in merged ranges.
 * After a refresh or a ranking, the view restores the selection by id and puts the frame back on
 * the same keyword or at its old position.
 */
#include "app/keywords/KWGridView.h"

#include <algorithm>

#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>

#include "app/keywords/KWGridModel.h"
#include "app/keywords/MConst.h"
#include "app/keywords/PickedRow.h"

namespace {

// Cells without the style's focus mark: the view frames the whole current row itself.
class NoFocusMarkDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain(option);
        // Only the focus flag is dropped, so selection colours still paint while the cell's own
        // focus rectangle does not.
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

constexpr int kTwips = 15; // twips per pixel

// Integer division truncates: 2800 twips gives 186 px, not 187.
int px(int twips)
{
    return twips / kTwips;
}

} // namespace

KWGridView::KWGridView(KWGridModel* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
{
    // The delegate is parented to the view, which owns it.
    setItemDelegate(new NoFocusMarkDelegate(this));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows are the font's line height plus 4 px.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    sizeColumns();
    // The keyword column takes the width the other columns leave.
    horizontalHeader()->setSectionResizeMode(KWGridModel::Keyword, QHeaderView::Stretch);
}

// Each column is as wide as its caption, and the Relevancy column as its longest name, in the
// grid's current font.
void KWGridView::sizeColumns()
{
    // Minimum widths in twips, indexed by column number, so KWGridModel::ColumnCount must not
    // exceed these four entries.
    const int widths[] = {2800, 1250, 1200, 900};
    const int padding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    for (int column = 0; column < KWGridModel::ColumnCount; ++column) {
        int text = horizontalHeader()->fontMetrics().horizontalAdvance(
            m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        if (column == KWGridModel::Relevancy) {
            // Relevancy values 0 to 5 are measured in the view's font, not the header's, since
            // those names show in the cells.
            for (int relevancy = 0; relevancy <= 5; ++relevancy)
                text = std::max(text,
                                fontMetrics().horizontalAdvance(MConst::RelevancyName(relevancy)));
        }
        // Example: a caption measuring 60 px with 16 px padding gives max(186, 76) = 186 px for
        // the 2800-twip column.
        setColumnWidth(column, std::max(px(widths[column]), text + padding));
    }
}

void KWGridView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Widths depend on fonts and style metrics, so they are recomputed when either changes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        sizeColumns();
}

int KWGridView::currentRow() const
{
    const QModelIndex current = currentIndex();
    // -1 when no cell is current.
    return current.isValid() ? current.row() : -1;
}

QList<int> KWGridView::selectedRowList() const
{
    QList<int> rows;
    // Without a selection model the list is empty.
    if (selectionModel() == nullptr)
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // Rows come back ascending, whatever order the user selected them in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int KWGridView::pickedRow() const
{
    const int current = currentRow();
    // The current row wins when it is selected; otherwise the lowest selected row, or -1 when
    // nothing is selected.
    if (current >= 0 && selectionModel()->isRowSelected(current, rootIndex()))
        return current;
    const QList<int> rows = selectedRowList();
    return rows.isEmpty() ? -1 : rows.first();
}

QModelIndex KWGridView::rowIndex(int row) const
{
    if (model() == nullptr)
        return {};
    const int count = model()->rowCount(rootIndex());
    if (count == 0 || row < 0)
        return {};
    // A row past the end clamps to the last row: with 10 rows, row 15 gives row 9. A negative row
    // or an empty model gives an invalid index.
    return model()->index(std::min(row, count - 1), 0, rootIndex());
}

void KWGridView::frameRow(int row)
{
    if (const QModelIndex index = rowIndex(row); index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void KWGridView::placeRowAlone(int row)
{
    // The row is clamped by rowIndex first, so any row past the end lands on the last one.
    PickedRow::Place(*this, rowIndex(row));
}

// Home and End go to the first and last row, as Ctrl+Home and Ctrl+End do.
QModelIndex KWGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

// A key that moves the frame selects the row it lands on alone, with Ctrl too; Shift still
// extends the selection and Ctrl+Space still toggles the framed row.
QItemSelectionModel::SelectionFlags KWGridView::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const
{
    if (event != nullptr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        static const int moves[] = {Qt::Key_Up,   Qt::Key_Down, Qt::Key_Left,   Qt::Key_Right,
                                    Qt::Key_Home, Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown};
        // Ctrl+Space is not in the list, so it falls through to the view's own toggle.
        if (std::find(std::begin(moves), std::end(moves), key->key()) != std::end(moves) &&
            !key->modifiers().testFlag(Qt::ShiftModifier))
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return QTableView::selectionCommand(index, event);
}

// Typing a keyword's first letters moves the frame like a navigation key.
void KWGridView::keyboardSearch(const QString& search)
{
    const QModelIndex before = currentIndex();
    QTableView::keyboardSearch(search);
    // Only a search that moved the frame selects; one that matches nothing or the same row leaves
    // the selection as it was.
    if (currentIndex().isValid() && currentIndex() != before)
        placeRowAlone(currentIndex().row());
}

QList<int> KWGridView::idsOf(const QList<int>& rows) const
{
    QList<int> ids;
    // Each row must be a valid model row.
    for (const int row : rows)
        ids << m_model->rowAt(row).id;
    return ids;
}

QList<int> KWGridView::selectedIds() const
{
    return idsOf(selectedRowList());
}

void KWGridView::selectRows(const QList<int>& rows, bool clearFirst)
{
    QList<int> sorted;
    for (const int row : rows)
        if (row >= 0 && row < m_model->rowCount())
            sorted << row;
    std::sort(sorted.begin(), sorted.end());
    QItemSelection selection;
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype j = i;
        // Runs of adjacent rows become one range: rows 2, 3, 4, 7 give 2–4 and 7. The <= also
        // merges duplicates, so 3, 3, 4 give one range.
        while (j + 1 < sorted.size() && sorted[j + 1] <= sorted[j] + 1)
            ++j;
        // Each range spans all columns so it matches the view's row selection.
        selection.select(m_model->index(sorted[i], 0),
                         m_model->index(sorted[j], KWGridModel::ColumnCount - 1));
        i = j + 1;
    }
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Select;
    if (clearFirst)
        flags |= QItemSelectionModel::Clear;
    selectionModel()->select(selection, flags);
}

void KWGridView::showFound(std::optional<int> row)
{
    // No value leaves everything as it is; a negative row only clears the selection.
    if (!row.has_value())
        return;
    selectionModel()->clearSelection();
    if (*row < 0)
        return;
    const QModelIndex index = m_model->index(*row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

int KWGridView::followingId(const QList<int>& rows) const
{
    if (rows.isEmpty())
        return 0;
    int row = rows.first() + 1;
    // Steps past the given rows: rows 4, 5, 7 give row 6. The result is the id on that row, or 0
    // when it falls past the end.
    while (rows.contains(row))
        ++row;
    return row < m_model->rowCount() ? m_model->rowAt(row).id : 0;
}

void KWGridView::settleAfterRank(int firstRow, int firstId, int followingId)
{
    // When the first ranked keyword left the grid, the row now holding the following keyword takes
    // the frame alone. If that keyword is gone too, or there was none (id 0), the first ranked
    // row's position takes it. Otherwise the current row is added to the selection.
    if (m_model->rowOfId(firstId) < 0) {
        const int following = followingId != 0 ? m_model->rowOfId(followingId) : -1;
        placeRowAlone(following >= 0 ? following : firstRow);
    } else if (const int row = currentRow(); row >= 0)
        selectionModel()->select(m_model->index(row, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void KWGridView::refreshKeepingSelection(const KWRecords& records, int rowCap)
{
    const int currentBefore = currentRow();
    const int idBefore = currentBefore >= 0 ? m_model->rowAt(currentBefore).id : 0;
    // An empty result clears the model, with no selection left to keep.
    if (records.empty()) {
        m_model->clear();
    } else {
        QSet<int> selected;
        for (const int id : idsOf(selectedRowList()))
            selected.insert(id);
        // The selection is carried by id: the ids the model returns are mapped to their new rows.
        const QList<int> again = m_model->refresh(records, rowCap, selected);
        QList<int> rows;
        for (const int id : again)
            rows << m_model->rowOfId(id);
        // Ids no longer shown map to -1, which selectRows drops.
        selectRows(rows, false);
    }
    placeCurrentAfterRefresh(currentBefore, idBefore);
}

// The current keyword keeps the frame; when it left the grid, the keyword now standing where it
// stood takes it, and the first fill frames the first row. A row framed so is selected alone.
void KWGridView::placeCurrentAfterRefresh(int rowBefore, int idBefore)
{
    if (m_model->rowCount() == 0)
        return;
    // Example: the current keyword stood on row 5 and is gone, so the row now at 5, clamped to the
    // last row, takes the frame alone. With no row before (-1), row 0 does.
    if (const int row = rowBefore >= 0 ? m_model->rowOfId(idBefore) : -1; row >= 0)
        frameRow(row);
    else
        placeRowAlone(std::max(rowBefore, 0));
}

void KWGridView::focusInEvent(QFocusEvent* event)
{
    // Ahead of the view's own focus handling, which frames the first row and selects nothing.
    PickedRow::TakeFocus(*this, event->reason());
    QTableView::focusInEvent(event);
    // The current row is repainted so the dotted frame appears or goes with the focus.
    updateRow(currentRow());
}

void KWGridView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    updateRow(currentRow());
}

void KWGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Both rows are repainted so the frame is erased from the old one and drawn on the new one.
    if (previous.isValid())
        updateRow(previous.row());
    if (current.isValid())
        updateRow(current.row());
}

QRect KWGridView::rowRect(int row) const
{
    if (model() == nullptr || row < 0 || row >= model()->rowCount(rootIndex()))
        return {};
    const int last = model()->columnCount(rootIndex()) - 1;
    if (last < 0)
        return {};
    // The rectangle runs from the first visual column's left edge to the last visual column's
    // right edge, so it spans the row as the columns stand on screen.
    const int left = columnViewportPosition(horizontalHeader()->logicalIndex(0));
    const int lastVisual = horizontalHeader()->logicalIndex(last);
    const int right = columnViewportPosition(lastVisual) + columnWidth(lastVisual);
    return QRect(left, rowViewportPosition(row), right - left, rowHeight(row));
}

void KWGridView::updateRow(int row)
{
    if (const QRect rect = rowRect(row); rect.isValid())
        viewport()->update(rect);
}

void KWGridView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!hasFocus())
        return;
    const int row = currentRow();
    // Shrunk by one pixel so the right and bottom lines fall inside the row.
    const QRect rect = rowRect(row).adjusted(0, 0, -1, -1);
    if (!rect.isValid())
        return;
    QPainter painter(viewport());
    const bool selected = selectionModel()->isRowSelected(row, rootIndex());
    // On a selected row the frame takes the highlighted-text colour so it stays visible on the
    // highlight.
    QPen pen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
}
