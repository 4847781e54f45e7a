/*
 * Keeps a tally of line separators for each block of a QTextDocument, so the line count is the
 * block count plus the summed separators. The constructor connects to contentsChange and builds
 * the tally once. Each later change rescans only the blocks in the changed span and splices their
 * tallies into the vector in place of the old ones. When the span cannot be mapped onto the stored
 * vector, the whole document is rescanned instead.
 */
#include "app/keywords/KWLineCounter.h"

#include <algorithm>

#include <QTextBlock>
#include <QTextDocument>

KWLineCounter::KWLineCounter(QTextDocument* document)
    : QObject(document)
    , m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &KWLineCounter::contentsChange);
    recountAll();
}

int KWLineCounter::count() const
{
    // An empty document still has one block, so isEmpty is checked to give 0; two blocks, the
    // second holding one line separator, give 2 + 1 = 3.
    return m_document->isEmpty() ? 0 : m_document->blockCount() + m_separators;
}

// The blocks from the one holding `from` to the one holding the end of the added text replace
// as many old ones, give or take the blocks the edit added or removed.
void KWLineCounter::contentsChange(int from, int, int added)
{
    // characterCount includes the final paragraph separator, so clamping to characterCount() - 1
    // keeps findBlock on a real block when the added text runs to the end.
    const int last = std::min(from + added, m_document->characterCount() - 1);
    const int first = m_document->findBlock(from).blockNumber();
    const int newCount = m_document->findBlock(last).blockNumber() - first + 1;
    // The vector still holds the old block count, so the size difference gives the old span: 10
    // old blocks, 12 now and a new span of 4 give 4 + 10 - 12 = 2 replaced.
    const int oldCount =
        newCount + static_cast<int>(m_blockSeparators.size()) - m_document->blockCount();
    // A span that does not fit the stored tallies is not spliced; everything is counted again.
    if (first < 0 || newCount < 1 || oldCount < 0 ||
        first + oldCount > static_cast<int>(m_blockSeparators.size())) {
        recountAll();
        return;
    }
    const auto start = m_blockSeparators.begin() + first;
    // The replaced blocks' separators leave the total before the new blocks' are added.
    std::for_each(start, start + oldCount, [this](int separators) { m_separators -= separators; });
    std::vector<int> changed;
    changed.reserve(static_cast<std::size_t>(newCount));
    QTextBlock block = m_document->findBlockByNumber(first);
    for (int i = 0; i < newCount; ++i, block = block.next()) {
        changed.push_back(separatorsOf(block));
        m_separators += changed.back();
    }
    // erase returns where the old span stood, so the new tallies land there and the vector again
    // has one entry per block.
    const auto replaced = m_blockSeparators.erase(start, start + oldCount);
    m_blockSeparators.insert(replaced, changed.begin(), changed.end());
}

void KWLineCounter::reserve(qsizetype lines)
{
    m_blockSeparators.reserve(static_cast<std::size_t>(lines));
}

void KWLineCounter::recountAll()
{
    m_blockSeparators.clear();
    m_separators = 0;
    m_blockSeparators.reserve(static_cast<std::size_t>(m_document->blockCount()));
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        m_blockSeparators.push_back(separatorsOf(block));
        m_separators += m_blockSeparators.back();
    }
}

int KWLineCounter::separatorsOf(const QTextBlock& block)
{
    return static_cast<int>(block.text().count(QChar::LineSeparator));
}
