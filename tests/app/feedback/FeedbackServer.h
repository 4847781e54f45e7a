/*
 * Test HTTP server for the feedback tests: the contained FixtureServer passes each accepted client
 * socket to handle, which reads one request, stores it and answers by the mode current at that
 * moment. answer, setMode and requests take m_mutex, as handle does when it stores the request and
 * copies mode, status, reason and delay, so a setting changed between requests applies to the next
 * one. Each wait polls in 20 ms steps or sleeps in 5 ms steps and checks m_server.stopping(), so
 * stopping the server ends reads, writes and delays still under way.
 */
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "tests/support/FixtureServer.h"
#include "tests/support/ZeroBomb.h"

// A web server on 127.0.0.1 at a free port that records every request (method, path, headers,
// body) and answers the way the test chooses: a status with its text, after a delay; or only
// part of the headers, held open; or the status with a body cut short; or no answer at all; or
// the status with a body of kLargeBody bytes, one that never ends, or a gzip body inflating to a
// gibibyte; or a redirect to the endpoint itself.
class FeedbackServer {
public:
    // Answer uses status, reason and delay; CutBody, Large, Endless and Bomb use status and
    // reason; HoldInHeaders, Drop and RedirectToItself use neither.
    enum class Mode {
        Answer,
        HoldInHeaders,
        CutBody,
        Drop,
        Large,
        Endless,
        Bomb,
        RedirectToItself
    };
    // 64 MiB, sent as 1024 chunks of 64 KiB, so the chunks add up to exactly the declared length.
    static constexpr std::size_t kLargeBody = 64 * 1024 * 1024;
    // A body that never ends stops growing here, still unended, so that a client holding all of
    // it fails a test rather than the machine.
    static constexpr std::size_t kEndlessMark = 512 * 1024 * 1024;

    // body holds exactly Content-Length bytes after the blank line, or nothing when that header is
    // absent.
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers; // names lower-cased
        std::string body;
    };

    FeedbackServer() = default;
    FeedbackServer(const FeedbackServer&) = delete;
    FeedbackServer& operator=(const FeedbackServer&) = delete;

    // Also switches the mode back to Answer, so calling it ends any mode set earlier; a zero delay
    // answers at once.
    void answer(int status, const std::string& reason, std::chrono::milliseconds delay = {})
    {
        const std::lock_guard lock(m_mutex);
        m_mode = Mode::Answer;
        m_status = status;
        m_reason = reason;
        m_delay = delay;
    }
    // Leaves status, reason and delay as the last answer call set them, and the modes that send a
    // status use those.
    void setMode(Mode mode)
    {
        const std::lock_guard lock(m_mutex);
        m_mode = mode;
    }

    QString host() const { return m_server.host(); }
    // Returns a copy made under the lock, so the test can read it while handlers append.
    std::vector<Request> requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Connections that the client closed while the server still held them open.
    int abandoned() const { return m_abandoned; }

private:
    // Reads until the client closes or the server stops; false when the server stopped.
    bool readUntilClosed(int client)
    {
        char buffer[4096];
        while (!m_server.stopping()) {
            pollfd readable{client, POLLIN, 0};
            // Waits up to 20 ms for data and throws away what arrives; a recv of zero or an error
            // counts as the client closing.
            if (::poll(&readable, 1, 20) > 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0)
                return true;
        }
        return false;
    }

    // Gathers bytes until the header end is found, then until Content-Length more bytes follow.
    // Returns false if the client closes first or the server stops before the header end is seen;
    // a stop after the headers leaves in the body whatever has arrived.
    bool readRequest(int client, Request& request)
    {
        std::string data;
        char buffer[65536];
        std::size_t headerEnd = std::string::npos;
        std::size_t contentLength = 0;
        while (!m_server.stopping()) {
            // Checked before reading, so a body that came with its headers ends the loop without
            // another poll; e.g. a header end at 100 and a length of 20 need 124 bytes.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength)
                break;
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            data.append(buffer, static_cast<std::size_t>(got));
            if (headerEnd == std::string::npos) {
                // The search runs over all data so far, so a marker split across two reads is
                // still found.
                headerEnd = data.find("\r\n\r\n");
                if (headerEnd != std::string::npos)
                    contentLength = parseHead(data.substr(0, headerEnd), request);
            }
        }
        if (headerEnd == std::string::npos)
            return false;
        request.body = data.substr(headerEnd + 4, contentLength);
        return true;
    }

    // Splits the request line at its first two spaces into method and path, then reads each later
    // line as name: value, lower-casing the name and dropping leading spaces from the value; a
    // line without a colon is skipped and a repeated name keeps its last value. Returns
    // Content-Length, or 0 when absent; a non-numeric value makes std::stoul throw.
    static std::size_t parseHead(const std::string& head, Request& request)
    {
        std::size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const std::size_t space = first.find(' ');
        request.method = first.substr(0, space);
        // E.g. "POST /x HTTP/1.1" gives method POST and path /x.
        request.path = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            // The last header line has no CRLF in head, so npos both ends its substring at the end
            // of head and stops the loop.
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string name = line.substr(0, colon);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers[name] = value;
        }
        const auto length = request.headers.find("content-length");
        return length == request.headers.end() ? 0 : std::stoul(length->second);
    }

    // Makes one send call and ignores how much was written; the long bodies go through sendFully.
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    static void send(int client, const std::string& text)
    {
        ::send(client, text.data(), text.size(), MSG_NOSIGNAL);
    }

    // Sends it all; false once the client is gone or the server stops.
    bool sendFully(int client, const std::string& text)
    {
        // Polls for writability in 20 ms steps and sends without blocking, advancing only by bytes
        // actually written; EAGAIN counts as zero and retries, any other error means the client is
        // gone.
        std::size_t done = 0;
        while (done < text.size()) {
            pollfd writable{client, POLLOUT, 0};
            if (m_server.stopping())
                return false;
            if (::poll(&writable, 1, 20) <= 0)
                continue;
            const ssize_t sent =
                ::send(client, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            done += static_cast<std::size_t>(std::max<ssize_t>(sent, 0));
        }
        return true;
    }

    // Status line, then the given fields, each ending in CRLF, then Connection: close and the
    // blank line.
    static std::string head(int status, const std::string& reason, const std::string& fields)
    {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + fields +
               "Connection: close\r\n\r\n";
    }

    void handle(int client)
    {
        Request request;
        // A request that never completes is neither recorded nor answered.
        if (!readRequest(client, request))
            return;
        Mode mode;
        int status;
        std::string reason;
        std::chrono::milliseconds delay;
        {
            // Recorded before any answer, so requests() already includes it while a delayed answer
            // is pending.
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            mode = m_mode;
            status = m_status;
            reason = m_reason;
            delay = m_delay;
        }
        switch (mode) {
        case Mode::Answer: {
            // Sleeps in 5 ms steps rather than all at once so a stop cuts the delay short; the
            // body is the two bytes "ok".
            const auto until = std::chrono::steady_clock::now() + delay;
            while (!m_server.stopping() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            send(client, "HTTP/1.1 " + std::to_string(status) + " " + reason +
                             "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            break;
        }
        case Mode::HoldInHeaders:
            // The status line and a header cut off mid-name, with no blank line; the socket is
            // then held until the client closes, which counts as abandoned, while a server stop
            // does not.
            send(client, "HTTP/1.1 200 OK\r\nContent-Type: text/pl");
            if (readUntilClosed(client))
                ++m_abandoned;
            break;
        case Mode::CutBody:
            // Declares 100 bytes but sends only the 9 bytes of "only part", then returns.
            send(client, "HTTP/1.1 " + std::to_string(status) + " " + reason +
                             "\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly part");
            break;
        // The request is still recorded; nothing is written back.
        case Mode::Drop:
            break;
        case Mode::Large: {
            const std::string chunk(65536, 'a');
            bool on =
                sendFully(client, head(status, reason,
                                       "Content-Length: " + std::to_string(kLargeBody) + "\r\n"));
            for (std::size_t sent = 0; on && sent < kLargeBody; sent += chunk.size())
                on = sendFully(client, chunk);
            break;
        }
        case Mode::Endless: {
            // Chunk size 10000 in hex is 65536, matching the payload; no zero-size end chunk is
            // ever sent. After 8192 chunks, kEndlessMark bytes, writing stops but the connection
            // stays open until the client closes or the server stops.
            const std::string chunk = "10000\r\n" + std::string(65536, 'e') + "\r\n";
            bool on = sendFully(client, head(status, reason, "Transfer-Encoding: chunked\r\n"));
            for (std::size_t sent = 0; on && sent < kEndlessMark; sent += 65536)
                on = sendFully(client, chunk);
            if (on)
                readUntilClosed(client);
            break;
        }
        case Mode::Bomb: {
            // Sends the ZeroBomb bytes as a gzip body declared at their exact length, 64 KiB at a
            // time.
            bool on = sendFully(client, head(status, reason,
                                             "Content-Encoding: gzip\r\nContent-Length: " +
                                                 std::to_string(m_bomb.size()) + "\r\n"));
            for (std::size_t sent = 0; on && sent < m_bomb.size(); sent += 65536)
                on = sendFully(client, m_bomb.part(sent, 65536));
            break;
        }
        case Mode::RedirectToItself:
            // Location is the path just requested, so a client that follows it asks for the same
            // path again.
            send(client,
                 head(302, "Found", "Location: " + request.path + "\r\nContent-Length: 0\r\n"));
            break;
        }
    }

    // Atomic so the test can read it while a handler increments it.
    std::atomic<int> m_abandoned{0};
    mutable std::mutex m_mutex;
    Mode m_mode = Mode::Answer;
    int m_status = 200;
    std::string m_reason = "OK";
    std::chrono::milliseconds m_delay{0};
    std::vector<Request> m_requests;
    const testsupport::ZeroBomb m_bomb{testsupport::ZeroBomb::Gzip, 1024};
    // Last, so that it stops before what its connections use goes.
    FixtureServer m_server{[this](int client) { handle(client); }};
};
