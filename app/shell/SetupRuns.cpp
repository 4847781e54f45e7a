/*
 * Sorts a SetupKWs.txt too large to hold at once by an external merge. The constructor reads the
 * file a piece at a time and cuts each piece after its last line end. SetupLines sorts each
 * piece's rows, and RunWriter writes them to a temporary run file beside the setup file. A file
 * read in one piece makes no run files and keeps its SetupLines in memory. forEachInKeyOrder opens
 * a RunReader on every run and merges them through a priority queue of their current rows, so only
 * one buffered row window per run is held while rows are handed out.
 */
#include "app/shell/SetupRuns.h"

#include <cstring>
#include <queue>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "app/shell/SetupLines.h"
#include "engine/platform/ZError.h"

namespace {

// RunWriter flushes its buffer once it reaches this size, and it is the least RunReader asks for
// in one read: 1,048,576 bytes.
constexpr qsizetype kRunBuffer = 1 << 20;

// Wraps the device's error text in a kDeviceIOError ZError. It is used for failed reads, writes
// and seeks of the setup file and the runs, and for a run that cannot be opened.
zentrel::ZError ioError(const QFileDevice& file)
{
    return zentrel::ZError(zentrel::kDeviceIOError, file.errorString(),
                           QStringLiteral("CacheSeeder"));
}

// A row in a run file: key length, sort key length (0: the key is its own), count, the key,
// the sort key.
struct RunHeader {
    quint32 keyLength;
    // The sort key's length, or 0 when the sort key shares the keyword's bytes, so that such a row
    // stores its key only once.
    quint32 sortKeyLength;
    qint32 count;
};

// Writes a run's rows through a buffer.
class RunWriter {
public:
    explicit RunWriter(QFileDevice& file)
        : m_file(file)
    {
        // Reserves a little more than kRunBuffer because add appends a whole row before it checks
        // the size.
        m_buffer.reserve(kRunBuffer + 1024);
    }
    void add(QByteArrayView keyword, QByteArrayView sortKey, int count)
    {
        // Only the addresses are compared: a sort key with the same text at another address is
        // still written out in full.
        const bool own = sortKey.data() == keyword.data();
        const RunHeader header{static_cast<quint32>(keyword.size()),
                               own ? 0u : static_cast<quint32>(sortKey.size()), count};
        // The header goes in as its raw 12 bytes, and RunReader copies them back with memcpy. A
        // run is therefore laid out in the host's own byte order and field layout.
        m_buffer.append(reinterpret_cast<const char*>(&header), sizeof header);
        m_buffer.append(keyword);
        if (!own)
            m_buffer.append(sortKey);
        // The buffer is written out only once it reaches kRunBuffer, so a run is written in chunks
        // of at least 1 MiB, except for the last one, which flush writes.
        if (m_buffer.size() >= kRunBuffer)
            flush();
    }
    void flush()
    {
        // A short write fails just as a returned -1 does, so a run is never left holding only part
        // of its rows without an error.
        if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            throw ioError(m_file);
        m_buffer.clear();
    }

private:
    QFileDevice& m_file;
    QByteArray m_buffer;
};

// Reads a run's rows back through a buffer, one row at a time.
class RunReader {
public:
    RunReader(QFileDevice& file, int index)
        : m_file(file)
        , m_index(index)
    {
        // After the writes the run's position is at its end, so it must be rewound first. The
        // first row is then read, so a new reader stands either on a row or at its end.
        if (!m_file.seek(0))
            throw ioError(m_file);
        next();
    }
    bool atEnd() const { return m_atEnd; }
    int index() const { return m_index; }
    QByteArrayView keyword() const { return m_keyword; }
    QByteArrayView sortKey() const { return m_sortKey; }
    int count() const { return m_count; }

    void next()
    {
        // Steps past the row shown until now; m_rowBytes is 0 before the first row.
        m_at += m_rowBytes;
        RunHeader header{};
        // A run that ends before a whole header is read counts as its end.
        if (!fill(sizeof header)) {
            m_atEnd = true;
            return;
        }
        // The header is copied out rather than cast in place, because m_at can be any offset in
        // the buffer.
        std::memcpy(&header, m_buffer.data() + m_at, sizeof header);
        const qsizetype bytes = qsizetype(sizeof header) + header.keyLength + header.sortKeyLength;
        // A header whose announced key bytes cannot be read means the run was cut inside a row,
        // and that is thrown as an I/O error.
        if (!fill(bytes))
            throw zentrel::ZError(zentrel::kDeviceIOError,
                                  QStringLiteral("A sorted run ended early."),
                                  QStringLiteral("CacheSeeder"));
        // Both views point into m_buffer, so they stay valid only until the next fill moves or
        // grows it.
        const char* row = m_buffer.data() + m_at + sizeof header;
        m_keyword = QByteArrayView(row, header.keyLength);
        m_sortKey = header.sortKeyLength == 0
                        ? m_keyword
                        : QByteArrayView(row + header.keyLength, header.sortKeyLength);
        m_count = header.count;
        m_rowBytes = bytes;
    }

private:
    // Makes the next bytes of the run lie in the buffer from m_at; false at the run's end.
    bool fill(qsizetype bytes)
    {
        if (qsizetype(m_buffer.size()) - m_at >= bytes)
            return true;
        // Drops the bytes already consumed so the row starts at index 0. This moves the bytes the
        // current views point to, which is why a row's keyword lasts only until next is called.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + m_at);
        m_at = 0;
        while (qsizetype(m_buffer.size()) < bytes) {
            const size_t had = m_buffer.size();
            // Grows by kRunBuffer, or by the whole row when the row is longer. A 3 MiB row is
            // asked for in one read of 3 MiB.
            m_buffer.resize(had + static_cast<size_t>(std::max(kRunBuffer, bytes)));
            const qint64 read = m_file.read(m_buffer.data() + had, qint64(m_buffer.size() - had));
            if (read < 0)
                throw ioError(m_file);
            // Trims the buffer to what was actually read.
            m_buffer.resize(had + static_cast<size_t>(read));
            // Returns false at the run's end even when some of the wanted bytes did arrive.
            if (read == 0)
                return false;
        }
        return true;
    }

    QFileDevice& m_file;
    int m_index;
    std::vector<char> m_buffer;
    qsizetype m_at = 0;
    qsizetype m_rowBytes = 0;
    QByteArrayView m_keyword;
    QByteArrayView m_sortKey;
    int m_count = 0;
    bool m_atEnd = false;
};

} // namespace

SetupRuns::SetupRuns(const QString& setupFile, qsizetype pieceBytes,
                     const std::function<void()>& sizeTaken)
{
    // Read, not mapped: a mapped file cut by another program ends the process when a page
    // past its new end is touched.
    QFile file(setupFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw zentrel::ZError(zentrel::kFileNotFound, file.errorString(),
                              QStringLiteral("CacheSeeder"));
    // The size is taken once. The loop reads exactly that many bytes, so bytes appended later are
    // ignored, and a file cut shorter meanwhile fails at the zero-byte read below.
    const qint64 size = file.size();
    if (sizeTaken)
        sizeTaken();
    QByteArray piece;
    for (qint64 done = 0; done < size;) {
        // The piece ends after its last line end; the part line after it opens the next one.
        const qsizetype carried = piece.size();
        // The max with 1 keeps a pieceBytes of zero or less from making a read of nothing. For
        // example, 100 bytes with pieceBytes 32 are read as 32, 32, 32 and 4.
        const qint64 want = std::min<qint64>(size - done, std::max<qsizetype>(pieceBytes, 1));
        piece.resize(carried + static_cast<qsizetype>(want));
        const qint64 read = file.read(piece.data() + carried, want);
        if (read < 0)
            throw ioError(file);
        if (read == 0)
            throw zentrel::ZError(
                zentrel::kInputPastEndOfFile,
                QStringLiteral("The file '%1' became shorter while it was read.").arg(setupFile),
                QStringLiteral("CacheSeeder"));
        piece.resize(carried + static_cast<qsizetype>(read));
        done += read;
        // The final read's bytes stay in piece whole, even without a trailing line end, for the
        // code after the loop.
        if (done == size)
            break;
        const qsizetype end = piece.lastIndexOf('\n');
        if (end < 0)
            continue; // a line longer than a piece
        // For example, "ab\ncd" gives the piece "ab\n", which is sorted now, and "cd", which opens
        // the next piece.
        QByteArray rest = piece.sliced(end + 1);
        piece.truncate(end + 1);
        addPiece(piece, setupFile);
        piece = std::move(rest);
    }
    // No run was written, so the file was read in one piece or was empty. It is sorted in memory,
    // and forEachInKeyOrder hands it out without merging.
    if (m_runs.empty()) {
        m_single = std::make_unique<SetupLines>(piece);
        m_skipped += m_single->skipped();
    } else if (!piece.isEmpty()) {
        // The last piece becomes the last run, so the runs stay in file order, which the merge
        // uses to break ties.
        addPiece(piece, setupFile);
    }
}

SetupRuns::~SetupRuns() = default;

// Sorts one piece in memory and writes its rows to a new temporary run in the setup file's folder.
// m_runs keeps each QTemporaryFile open, so its file lasts until SetupRuns is destroyed.
void SetupRuns::addPiece(const QByteArray& piece, const QString& setupFile)
{
    const SetupLines lines(piece);
    m_skipped += lines.skipped();
    auto run = std::make_unique<QTemporaryFile>(QFileInfo(setupFile).absolutePath() +
                                                QStringLiteral("/SetupKWs-XXXXXX.run"));
    if (!run->open())
        throw ioError(*run);
    RunWriter writer(*run);
    lines.forEachSortedRow([&](QByteArrayView keyword, QByteArrayView sortKey, int count) {
        writer.add(keyword, sortKey, count);
    });
    // RunWriter does not flush on destruction, so the buffered tail must be written before the run
    // is kept.
    writer.flush();
    m_runs.push_back(std::move(run));
}

void SetupRuns::forEachInKeyOrder(
    const std::function<void(QByteArrayView keyword, int count)>& store) const
{
    if (m_single) {
        m_single->forEachInKeyOrder(store);
        return;
    }
    // The readers are held through unique_ptr so the raw pointers in the queue stay valid while
    // the vector grows.
    std::vector<std::unique_ptr<RunReader>> readers;
    for (size_t i = 0; i < m_runs.size(); ++i)
        readers.push_back(std::make_unique<RunReader>(*m_runs[i], static_cast<int>(i)));
    // The lowest sort key first; of equal keys the one from the earlier run, as in the file.
    const auto later = [](const RunReader* a, const RunReader* b) {
        // The sort keys are compared as raw bytes, matching SetupLines' rule that the byte order
        // of the sort keys is the key order.
        const int c = std::string_view(a->sortKey().data(), a->sortKey().size())
                          .compare(std::string_view(b->sortKey().data(), b->sortKey().size()));
        // std::priority_queue keeps its greatest element on top, so a "later" comparator puts the
        // earliest row first. For two rows with key "b" from runs 0 and 1, the one from run 0 is
        // on top.
        return c != 0 ? c > 0 : a->index() > b->index();
    };
    std::priority_queue<RunReader*, std::vector<RunReader*>, decltype(later)> heads(later);
    for (const auto& reader : readers) {
        if (!reader->atEnd())
            heads.push(reader.get());
    }
    while (!heads.empty()) {
        RunReader* head = heads.top();
        heads.pop();
        // store is called before next, because next can move the buffer that the keyword points
        // into.
        store(head->keyword(), head->count());
        head->next();
        // A reader goes back into the queue with its next row and is dropped at its run's end, so
        // the loop ends once every run is used up.
        if (!head->atEnd())
            heads.push(head);
    }
}
