#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArrayView>
#include <QString>

class QTemporaryFile;
class SetupLines;

// The usable lines of a SetupKWs.txt of any size, handed out in the cache's key order (equal
// keys in file order) with a bounded amount of the file in memory: the file is read a piece at
// a time, each piece's rows sorted (SetupLines) and written to a run file beside it, and the
// runs are merged as the rows are handed out. A file of one piece is sorted in memory alone.
class SetupRuns {
public:
    // Bytes of the file taken at once.
    static constexpr qsizetype kPieceBytes = 32 << 20;

    // Reads the whole file as its size was when the read began; a file that turns out shorter
    // (cut by another program meanwhile) is a failed read, as are an unreadable file and a run
    // that cannot be written. sizeTaken runs once the size is known (for tests).
    explicit SetupRuns(const QString& setupFile, qsizetype pieceBytes = kPieceBytes,
                       const std::function<void()>& sizeTaken = {});
    ~SetupRuns();
    SetupRuns(const SetupRuns&) = delete;
    SetupRuns& operator=(const SetupRuns&) = delete;

    int skipped() const { return m_skipped; }
    int runCount() const { return static_cast<int>(m_runs.size()); }

    // Hands every row to store in key order, on the calling thread; the keyword's bytes last
    // until store returns.
    void
    forEachInKeyOrder(const std::function<void(QByteArrayView keyword, int count)>& store) const;

private:
    void addPiece(const QByteArray& piece, const QString& setupFile);

    std::vector<std::unique_ptr<QTemporaryFile>> m_runs; // in file order
    std::unique_ptr<SetupLines> m_single;                // a file of one piece
    int m_skipped = 0;
};
