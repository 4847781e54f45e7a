#pragma once

#include <vector>

#include <QObject>

class QTextBlock;
class QTextDocument;

// Counts, as a document changes, the lines of its text as splitting it at its line breaks gives
// them: none for an empty text, else every break (a block's end and a line separator, Shift+Enter)
// plus one, empty lines and a final empty line included. An edit recounts only the blocks it
// touched, so typing into a text of many lines stays cheap.
class KWLineCounter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KWLineCounter)

public:
    // Follows the document, which owns the counter.
    explicit KWLineCounter(QTextDocument* document);

    int count() const;
    // Makes room for that many lines at once, as a long text comes in a piece at a time.
    void reserve(qsizetype lines);

private:
    void contentsChange(int from, int removed, int added);
    void recountAll();
    static int separatorsOf(const QTextBlock& block);

    QTextDocument* m_document;
    std::vector<int> m_blockSeparators; // line separators by block number
    int m_separators = 0;
};
