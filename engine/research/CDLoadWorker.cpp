/*
 * Downloads one page on a worker thread and posts the outcome to the downloader through the
 * messenger in its data. Run reads the parameters. fetch then sends a GET through Qt's network
 * manager and spins a local event loop until the reply finishes, the deadline passes, the
 * messenger closes or the thread is asked to stop. Each readyRead hands the bytes to Body, which
 * inflates gzip or deflate itself and stops one byte past the cap. After the loop, checkFinished
 * and checkStatus turn the reply's state into ZError throws. Run logs any throw and posts it as a
 * failure carrying the cookie and URL.
 */
#include "engine/research/CDLoadWorker.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include <zlib.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

#include "engine/ComponentRegistration.h"
#include "engine/EngineMessages.h"
#include "engine/platform/CLog.h"
#include "engine/platform/CMessanger.h"
#include "engine/platform/CUtilities.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/ZError.h"
#include "engine/research/TextDecoder.h"

namespace zentrel {

namespace {

const ComponentRegistration registration{"Zentrel.CDLoadWorker",
                                         [] { return std::make_unique<CDLoadWorker>(); }};

const QString kSource = QStringLiteral("CDLoadWorker.Run");
// The source of the engine's own errors; other sources are named in the log.
const QString kEngineSource = QStringLiteral("Zentrel");

// Any other status, such as 301 or 404, makes checkStatus raise through raiseNotAccepted with the
// server's reason phrase.
bool isAcceptedStatus(int status)
{
    return status == 200 || status == 206 || status == 302 || status == 304;
}

// The field order must match the ResultField enum the downloader reads: cookie, page, success,
// number, description, url. A list of another length is rejected there as malformed.
QVariantList resultMessage(const QString& cookie, const QString& page, bool success,
                           std::int32_t number, const QString& description, const QString& url)
{
    return {cookie, page, success, number, description, url};
}

// For example, description "Bad" from source "Qt" is logged as "Bad. Source==Qt", while the
// engine's own or an empty source logs the description alone.
QString logDescription(const QString& description, const QString& source)
{
    if (source.isEmpty() || source == kEngineSource)
        return description;
    return description + QStringLiteral(". Source==") + source;
}

// The downloader cancelled the download: the worker gives up its request at once.
bool isCancelled()
{
    // Polled rather than signalled: the loop's timer and the checks around loop.exec read it.
    return QThread::currentThread()->isInterruptionRequested();
}

// 653 with the server's reason, or 645 when the machine is offline.
[[noreturn]] void raiseNotAccepted(const QString& reason)
{
    // Offline is checked first, so a lost connection reports as offline rather than as a bad
    // status, and the reason text is then dropped.
    if (!CUtilities::IsOnline())
        throw EngineMessages::error(EngineMessages::Offline, {}, kEngineSource);
    throw ZError(objectError(EngineMessages::HttpStatus), reason, kEngineSource);
}

// The content codings the request offers; the worker inflates them itself.
const QByteArray kAcceptedEncodings = QByteArrayLiteral("gzip, deflate");

// The coding is trimmed and lower-cased first, so " GZip " counts. A stacked coding such as "gzip,
// br" or an unknown one is not compressed, and those bytes are kept as they arrive.
bool isCompressed(const QByteArray& contentEncoding)
{
    const QByteArray coding = contentEncoding.trimmed().toLower();
    return coding == "gzip" || coding == "x-gzip" || coding == "deflate";
}

// Deleter for the stream's owner: inflateEnd frees zlib's internal state before the struct itself
// is deleted, so it may only hold a stream whose inflateInit2 succeeded.
struct InflaterEnd {
    void operator()(z_stream* stream) const
    {
        inflateEnd(stream);
        delete stream;
    }
};

} // namespace

// The body as it arrives, inflated when the server compressed it, held up to one byte over the
// cap and no further.
class CDLoadWorker::Body {
public:
    // With no recognised coding, m_inflater stays null and take copies the bytes through
    // unchanged.
    explicit Body(const QByteArray& contentEncoding);

    // Takes what the reply holds now; false once the page is larger than the cap.
    bool take(QIODevice& reply);
    // Moves the bytes out and leaves the Body empty. fetch calls it once, after every check has
    // passed.
    QByteArray release() { return std::move(m_bytes); }

private:
    // One byte past the cap, so holding this many bytes proves the page exceeds kMaxBodyBytes
    // without buffering more.
    static constexpr qsizetype kLimit = kMaxBodyBytes + 1;
    // Both the compressed input chunks and each inflate call's output window are at most this
    // size.
    static constexpr qsizetype kStep = kReadBufferBytes;

    qsizetype makeRoom(qsizetype wanted);
    bool takePlain(QIODevice& reply);
    bool inflateChunk(const char* data, qsizetype size);
    // Both take paths return the negation of this, so false always means the page is over the cap.
    bool full() const { return m_bytes.size() == kLimit; }

    QByteArray m_bytes;
    // Scratch buffer for compressed input, sized to kStep only once an inflater exists.
    QByteArray m_input;
    std::unique_ptr<z_stream, InflaterEnd> m_inflater;
    bool m_streamEnded = false; // more data start another gzip member
};

CDLoadWorker::Body::Body(const QByteArray& contentEncoding)
{
    if (!isCompressed(contentEncoding))
        return;
    // make_unique zero-initialises the struct, so zalloc, zfree and opaque are null and zlib uses
    // its default allocator.
    auto stream = std::make_unique<z_stream>();
    // A gzip or a zlib header: servers send either for deflate.
    if (inflateInit2(stream.get(), MAX_WBITS + 32) != Z_OK)
        throw std::bad_alloc();
    // Ownership passes to m_inflater only after init succeeded. On failure the local unique_ptr
    // deletes the bare struct, so InflaterEnd never sees an uninitialised stream.
    m_inflater.reset(stream.release());
    m_input.resize(kStep);
}

bool CDLoadWorker::Body::take(QIODevice& reply)
{
    if (!m_inflater)
        return takePlain(reply);
    for (;;) {
        // Drains whatever the reply has buffered now. A read of 0 only means the buffer is empty
        // for the moment, and -1 is treated the same way.
        const qint64 read = reply.read(m_input.data(), m_input.size());
        if (read <= 0)
            return true;
        if (!inflateChunk(m_input.constData(), read))
            return false;
    }
}

// Grows the buffer for up to `wanted` more bytes, doubling but never past the limit; returns the
// room there is, 0 once the body has reached the limit.
qsizetype CDLoadWorker::Body::makeRoom(qsizetype wanted)
{
    const qsizetype size = m_bytes.size();
    // For example, with kLimit - 10 bytes held and 50 wanted, needed clamps to kLimit and 10 is
    // returned. The next call then returns 0.
    const qsizetype needed = std::min(size + wanted, kLimit);
    if (needed > m_bytes.capacity())
        m_bytes.reserve(std::min(std::max(needed, 2 * m_bytes.capacity()), kLimit));
    return needed - size;
}

bool CDLoadWorker::Body::takePlain(QIODevice& reply)
{
    while (reply.bytesAvailable() > 0) {
        const qsizetype room = makeRoom(reply.bytesAvailable());
        if (room == 0)
            return false;
        const qsizetype size = m_bytes.size();
        // Grown first so the reply reads straight into the buffer, then cut back to what was
        // actually read. A failed read (-1) leaves the size as it was.
        m_bytes.resize(size + room);
        const qint64 read = reply.read(m_bytes.data() + size, room);
        m_bytes.resize(size + std::max<qint64>(read, 0));
        if (read <= 0)
            break;
    }
    // The loop only ends on room 0 once the body is full, so this also reports that case as too
    // large.
    return !full();
}

bool CDLoadWorker::Body::inflateChunk(const char* data, qsizetype size)
{
    z_stream& stream = *m_inflater;
    // zlib takes a non-const pointer but does not write through next_in.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    // size never exceeds kStep, the input buffer's length, so the narrowing cast keeps its value.
    stream.avail_in = static_cast<uInt>(size);
    for (;;) {
        // Leftover input after a member's end starts a new member, so the stream is reset. With no
        // input left, the reset waits for the next chunk and the flag stays set across calls.
        if (m_streamEnded) {
            if (stream.avail_in == 0)
                break;
            inflateReset(&stream);
            m_streamEnded = false;
        }
        // Output comes in windows of at most kStep, so a highly compressed chunk cannot grow the
        // body past kLimit in one call.
        const qsizetype room = makeRoom(kStep);
        if (room == 0)
            return false;
        const qsizetype used = m_bytes.size();
        m_bytes.resize(used + room);
        stream.next_out = reinterpret_cast<Bytef*>(m_bytes.data() + used);
        stream.avail_out = static_cast<uInt>(room);
        // Z_BUF_ERROR only means no progress was possible with this input and output, not damaged
        // data.
        const int result = ::inflate(&stream, Z_NO_FLUSH);
        // Keeps only what inflate wrote: the window size minus the avail_out it left.
        m_bytes.resize(used + room - stream.avail_out);
        // A full window (avail_out 0) falls through every branch and loops for more room, since
        // zlib may still hold output for the same input.
        if (result == Z_STREAM_END) {
            m_streamEnded = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            // The throw leaves through take: fetch's readyRead handler holds it for giveUp, or,
            // after the loop, it reaches Run.
            throw ZError(objectError(EngineMessages::HttpStatus),
                         QStringLiteral("The page's compressed data are damaged. "), kEngineSource);
        } else if (stream.avail_out > 0) {
            break; // all input taken and all output given
        }
    }
    return !full();
}

CDLoadWorker::CDLoadWorker(QObject* parent)
    : QObject(parent)
{
}

CDLoadWorker::~CDLoadWorker() = default;

// Every failure, missing parameters included, becomes a logged and posted failure instead of
// leaving the thread. The cookie and URL read so far travel with it.
void CDLoadWorker::Run(CKeyedCollectionPtr Data)
{
    QCoreApplication::processEvents();
    CLog log;
    CMessangerPtr messanger;
    QString url;
    QString cookie;
    try {
        if (!Data)
            throw ZError(kInvalidArgument, QStringLiteral("No download parameters. "), kSource);
        // Attached first, so every later failure in this run is written to the file.
        log.Attach(Data->Item(QStringLiteral("LogFile")).toString());
        url = Data->Item(QStringLiteral("URL")).toString();
        // A positive value becomes a Range header in request; 0 or less fetches the whole page.
        const std::int32_t sizeB = Data->Item(QStringLiteral("SizeB")).toInt();
        messanger = Data->Object<CMessanger>(QStringLiteral("Messanger"));
        cookie = Data->Item(QStringLiteral("Cookie")).toString();
        // Without a messenger the failure is still logged, and postFailure then does nothing.
        if (!messanger)
            throw ZError(kInvalidArgument, QStringLiteral("No messenger. "), kSource);
        // TimeLimit is in milliseconds. It is present only when the downloader's limit differs
        // from the default, as workerData shows.
        auto timeLimit = kDefaultTimeLimit;
        if (Data->Exists(QStringLiteral("TimeLimit")))
            timeLimit =
                std::chrono::milliseconds(Data->Item(QStringLiteral("TimeLimit")).toLongLong());

        const Response response = fetch(url, sizeB, timeLimit, *messanger);
        // Decoded with the raw Content-Type, which may name the charset.
        const QString page = TextDecoder::Decode(response.body, response.contentType);
        messanger->Post(0, resultMessage(cookie, page, true, 0, {}, url));
    } catch (const ZError& error) {
        log.Write(error.signedNumber(), logDescription(error.description(), error.source()), 4,
                  kSource);
        // The number posted is the one logged, so the downloader's Complete reports the same error
        // as the log.
        postFailure(messanger.get(), cookie, error.signedNumber(), error.description(), url);
    } catch (const std::exception& error) {
        const QString description = LoggingGuard::textOf(error);
        // Exceptions that are not ZError, such as std::bad_alloc from Body's constructor, are all
        // reported under kUnexpected.
        const auto number = static_cast<std::int32_t>(kUnexpected);
        log.Write(number, description, 4, kSource);
        postFailure(messanger.get(), cookie, number, description, url);
    }
}

// Runs inside Run's catch handlers; any exception from Post is swallowed, so nothing leaves Run.
void CDLoadWorker::postFailure(CMessanger* messanger, const QString& cookie, std::int32_t number,
                               const QString& description, const QString& url) noexcept
{
    if (!messanger)
        return;
    try {
        messanger->Post(0, resultMessage(cookie, {}, false, number, description, url));
    } catch (...) {
        // The downloader is gone: nobody waits for the result.
    }
}

QNetworkRequest CDLoadWorker::request(const QString& url, std::int32_t sizeB)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("GET", url.toUtf8());
    // The range is inclusive, so SizeB 100 asks for bytes 0-99. checkStatus accepts the server's
    // answer whether it is 206 or 200.
    if (sizeB > 0)
        request.setRawHeader("Range", "bytes=0-" + QByteArray::number(sizeB - 1));
    // Offered here, the codings reach the worker as they are (Qt inflates only those it offered
    // itself, and without a bound), so the worker inflates them up to the cap.
    request.setRawHeader("Accept-Encoding", kAcceptedEncodings);
    // Qt's HTTP/2 takes in data as fast as the server sends them, whatever the read buffer.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

// A declared length over the cap stops the download as soon as the headers arrive, before any body
// is read. A missing or smaller length leaves the cap to Body.
bool CDLoadWorker::declaresTooMuch(const QNetworkReply& reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && length.toLongLong() > kMaxBodyBytes;
}

CDLoadWorker::Response CDLoadWorker::fetch(const QString& url, std::int32_t sizeB,
                                           std::chrono::milliseconds timeLimit,
                                           const CMessanger& messanger)
{
    // The reply is declared after the manager, so it is destroyed first.
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(manager.get(request(url, sizeB)));
    // Bounds what Qt buffers ahead of the readyRead handler, so Body sees the bytes before much
    // more than one step piles up.
    reply->setReadBufferSize(kReadBufferBytes);
    QEventLoop loop;
    // Built on first use, because Content-Encoding is known only once the headers have arrived.
    std::optional<Body> body;
    // Lets checkFinished tell a timeout before any response from one during the body.
    bool headersArrived = false;
    bool tooLarge = false;
    std::exception_ptr failure;
    // The whole download, headers and body, must finish within timeLimit.
    const QDeadlineTimer deadline(timeLimit);

    // Gives the page up: nothing more is read from the server.
    const auto giveUp = [&](std::exception_ptr error) {
        // A null error means the page was too large.
        if (error)
            failure = error;
        else
            tooLarge = true;
        // abort stops reading from the server. The reply then finishes, which also ends the loop.
        reply->abort();
        loop.quit();
    };
    const auto takeBody = [&] {
        if (!body)
            body.emplace(reply->rawHeader("Content-Encoding"));
        return body->take(*reply);
    };
    // The loop is the context object, so these handlers run on this thread and are disconnected
    // when the loop is destroyed, before the reply.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        headersArrived = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (declaresTooMuch(*reply))
            giveUp({});
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        // Signals queued before giving up must not add more bytes.
        if (tooLarge || failure)
            return;
        try {
            if (!takeBody())
                giveUp({});
        } catch (...) {
            giveUp(std::current_exception());
        }
    });
    // Bytes still buffered at finish, and the Body itself for an empty page that never emitted
    // readyRead, are taken after the loop.
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setInterval(kPollInterval);
    // The deadline, a closed messenger and a cancel have no signal of their own, so the timer
    // checks them every kPollInterval. Each only quits, and the checks after the loop work out
    // why.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (deadline.hasExpired() || messanger.isClosed() || isCancelled())
            loop.quit();
    });
    poll.start();
    // Skipped when the reply already finished, since no signal would then end the loop before the
    // deadline.
    if (!reply->isFinished() && !isCancelled())
        loop.exec();
    poll.stop();

    // An exception from Body was held rather than thrown through Qt's signal dispatch, and is
    // rethrown here on fetch's own stack.
    if (failure)
        std::rethrow_exception(failure);
    // After an abort for size, tooLarge is already true, and after a held failure the rethrow
    // above has already left.
    if (!tooLarge && reply->isFinished())
        tooLarge = !takeBody();
    // Checked before checkFinished, so a cancel reports as cancelled and not as a timeout. A
    // cancel that comes after the reply finished lets the page through.
    if (isCancelled() && !reply->isFinished()) {
        reply->abort();
        throw ZError(kUnexpected, QStringLiteral("The download was cancelled. "), kEngineSource);
    }
    // Loop-exit reasons come before the HTTP status, so an aborted or unfinished reply is never
    // judged by its status.
    checkFinished(*reply, headersArrived, tooLarge, messanger.isClosed());
    checkStatus(*reply);
    Response response;
    // Always engaged here: passing checkFinished means the reply finished without tooLarge, and
    // takeBody above then created it.
    response.body = body->release();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    return response;
}

// tooLarge wins over every other reason, and a finished reply passes. An unfinished one, where the
// poll ended the loop, is blamed in order on the owner going away, on no headers by the deadline,
// or on a body still arriving.
void CDLoadWorker::checkFinished(QNetworkReply& reply, bool headersArrived, bool tooLarge,
                                 bool ownerGone)
{
    if (tooLarge) {
        reply.abort();
        throw ZError(objectError(EngineMessages::HttpStatus),
                     QStringLiteral("The page is larger than %1 bytes. ").arg(kMaxBodyBytes),
                     kEngineSource);
    }
    if (reply.isFinished())
        return;
    reply.abort();
    if (ownerGone)
        throw ZError(kUnexpected, QStringLiteral("The downloader is gone. "), kEngineSource);
    if (!headersArrived)
        throw EngineMessages::error(EngineMessages::TimeoutExceeded, {}, kEngineSource);
    throw EngineMessages::error(EngineMessages::LoopingInInteractiveState, {}, kEngineSource);
}

void CDLoadWorker::checkStatus(QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) // no response at all: refused, unknown host, broken connection
        raiseNotAccepted(reply.errorString());
    // 206 is accepted even when no Range was asked for.
    const int code = status.toInt();
    if (!isAcceptedStatus(code))
        raiseNotAccepted(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    // A body cut off by a broken connection is not the page.
    if ((code == 200 || code == 206) && reply.error() != QNetworkReply::NoError)
        raiseNotAccepted(reply.errorString());
}

} // namespace zentrel
