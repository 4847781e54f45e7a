/*
 * Builds the keyword page's labels, checkboxes and buttons and places them by hand at each resize.
 * Build creates the controls as children of the page and returns them in a Controls bundle. Apply,
 * given the page size, page type and rank mode, lays out the grid on the left and a column of
 * command buttons on the right, using design measures in twips but widening to each control's size
 * hint. ShowRankMode switches the six rank buttons' captions and visibility between simple and
 * advanced mode, and Apply must get the same mode so hidden buttons leave no gaps.
 */
#include "app/keywords/KWPageLayout.h"

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "app/keywords/KWIcons.h"

namespace {

// Design measures are in twips, 15 to a pixel.
constexpr int px(int twips)
{
    // Integer division drops the remainder: 1095 twips give 73 px.
    return twips / 15;
}

} // namespace

KWPageLayout::Controls KWPageLayout::Build(QWidget* page, QTableView* grid, const KWIcons& icons)
{
    Controls c;
    c.grid = grid;
    c.rawIcon = new QLabel(page);
    c.rawDescription = new QLabel(page);
    c.rankKeyword = new QLabel(QStringLiteral("Rank Keyword:"), page);
    c.total = new QLabel(page);
    c.hideGrouped = new QCheckBox(QStringLiteral("Hi&de Grouped Keywords"), page);
    c.rankAdvanced = new QCheckBox(QStringLiteral("Ad&vanced"), page);
    c.add = new QPushButton(QStringLiteral("&Add..."), page);
    c.get = new QPushButton(QStringLiteral("C&ollect..."), page);
    c.rawDescription->setObjectName(QStringLiteral("lblRawDescription"));
    c.total->setObjectName(QStringLiteral("lblTotal"));
    c.hideGrouped->setObjectName(QStringLiteral("chkHideGrouped"));
    c.rankAdvanced->setObjectName(QStringLiteral("chkRankAdvanced"));
    c.add->setObjectName(QStringLiteral("cmdAdd"));
    c.get->setObjectName(QStringLiteral("cmdGet"));
    c.rawIcon->setPixmap(icons.pixmap(QStringLiteral("E4")).scaled(24, 24));
    c.rawDescription->setWordWrap(true);
    c.add->setToolTip(QStringLiteral("Add Keywords"));
    c.get->setToolTip(QStringLiteral("Collect Keywords"));
    const char* const captions[] = {"Ban",          "Who Knows?", "May Be",
                                    "More or Less", "It's Mine!", "The Best!"};
    // The index is the relevancy the button stands for, 0 Ban to 5 the best, and the tooltip shows
    // Ctrl with that index.
    for (int i = 0; i <= 5; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(captions[i]), page);
        button->setToolTip(QString::fromLatin1(captions[i]) + QStringLiteral(" (Ctrl+%1)").arg(i));
        // Clicking does not take focus from the grid; only Tab reaches the buttons.
        button->setFocusPolicy(Qt::TabFocus);
        c.rank[static_cast<std::size_t>(i)] = button;
    }
    return c;
}

void KWPageLayout::ShowRankMode(const Controls& c, bool advanced)
{
    // Simple mode keeps only buttons 4 and 0, relabelled Take and Reject with their keys.
    c.rank[4]->setText(advanced ? QStringLiteral("It's &Mine!") : QStringLiteral("Take  <Ins>"));
    c.rank[0]->setText(advanced ? QStringLiteral("Ba&n") : QStringLiteral("Reject <Del>"));
    for (const std::size_t i : {1, 2, 3, 5})
        c.rank[i]->setVisible(advanced);
}

int KWPageLayout::commandColumnWidth(const Controls& c)
{
    // The column is the widest of these hints and never narrower than 73 px; hints follow the
    // current captions, so the result depends on the rank mode last shown.
    int width = std::max({px(1095), c.add->sizeHint().width(), c.get->sizeHint().width(),
                          c.rankKeyword->sizeHint().width()});
    for (const QPushButton* button : c.rank)
        width = std::max(width, button->sizeHint().width());
    return width;
}

void KWPageLayout::placeRankButtons(const Controls& c, int left, int top, int width, int height,
                                    int step, bool advanced)
{
    int lowest = top;
    // Buttons stack from the best down, one step apart: advanced mode places 5 to 0, simple mode
    // only 4 then 0. The Advanced box goes one step below the last button placed.
    for (const int i : {5, 4, 3, 2, 1, 0}) {
        if (!advanced && i != 4 && i != 0)
            continue;
        c.rank[static_cast<std::size_t>(i)]->setGeometry(left, top, width, height);
        lowest = top;
        top += step;
    }
    c.rankAdvanced->setGeometry(left + px(30), lowest + step, width,
                                c.rankAdvanced->sizeHint().height());
}

void KWPageLayout::Apply(const Controls& c, QSize size, KWPageType pageType, bool advanced)
{
    // The page is laid out as at least 100 x 293 px even when it is smaller.
    const int width = std::max(size.width(), px(1500));
    const int height = std::max(size.height(), px(4405));
    const bool raw = pageType == KWPageType::Candidates;

    const int buttonWidth = commandColumnWidth(c);
    // The command column is at least 77 px, or the buttons' width plus 6.
    const int column = std::max(px(1155), buttonWidth + 6);
    const int left = width - column;
    const int buttonHeight = std::max(px(375), c.add->sizeHint().height());
    const int step = std::max(px(405), buttonHeight + 2);

    c.rawIcon->setVisible(raw);
    c.rawDescription->setVisible(raw);
    const int gridTop = raw ? px(560) : px(30);
    // On the candidates page the grid starts at 37 px, below the icon and description, and gives
    // up 35 px more height.
    const int gridHeight = raw ? height - px(390) - px(530) : height - px(390);
    // The grid leaves an 11 px gap before the command column; when that leaves 10 px or less, the
    // grid keeps its current width.
    const int gridWidth =
        width - column - px(165) > 10 ? width - column - px(165) : c.grid->width();
    if (raw) {
        c.rawIcon->setGeometry(0, 0, 32, gridTop - 2);
        const int labelLeft = 36;
        const int labelWidth = std::max(gridWidth - labelLeft, 10);
        // A description that fits on one line starts lower, at 8 px instead of 2.
        const bool oneLine = c.rawDescription->fontMetrics().horizontalAdvance(
                                 c.rawDescription->text()) < labelWidth;
        const int labelTop = oneLine ? px(120) : px(30);
        c.rawDescription->setGeometry(labelLeft, labelTop, labelWidth, gridTop - labelTop - 1);
    }
    c.grid->setGeometry(0, gridTop, gridWidth, gridHeight);

    // The total line sits 6 px below the grid; Hide Grouped is right-aligned to the grid's edge, 4
    // px above it.
    const int totalTop = gridTop + gridHeight + px(90);
    c.total->setGeometry(0, totalTop, gridWidth / 2, c.total->sizeHint().height());
    c.hideGrouped->setVisible(pageType == KWPageType::Keywords);
    const QSize hide = c.hideGrouped->sizeHint();
    c.hideGrouped->setGeometry(gridWidth - hide.width(), totalTop - px(60), hide.width(),
                               hide.height());

    c.add->setGeometry(left, gridTop, buttonWidth, buttonHeight);
    c.get->setGeometry(left, gridTop + step, buttonWidth, buttonHeight);
    // The Rank Keyword label sits at least 49 px below the Collect button's top, or the button
    // height plus 24.
    const int rankLabelTop = gridTop + step + std::max(px(735), buttonHeight + 24);
    c.rankKeyword->setGeometry(left, rankLabelTop, buttonWidth, c.rankKeyword->sizeHint().height());
    // The first rank button starts at least 18 px below the label's top, or the label height plus
    // 2.
    const int firstRank = rankLabelTop + std::max(px(270), c.rankKeyword->sizeHint().height() + 2);
    placeRankButtons(c, left, firstRank, buttonWidth, buttonHeight, step, advanced);
}
