/*
 * Talks to a Hamlib network daemon over TCP, one command and one reply at a time. ParseEndpoint
 * and Resolve turn text into an address, Connection::Open connects to it, and Ask sends a command
 * and gathers lines until ParseReplyLine finds the closing "RPRT n". The socket never blocks:
 * waiting happens in WaitFor, against a deadline and an optional wake descriptor. Each failure of
 * Ask closes the connection, so the caller must Open again, whereas a command the daemon refuses
 * leaves it open. Backoff works out when a next attempt is due.
 */
#include "hamlib/Connection.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hamlib {

namespace {

// The longest reply line taken: \dump_state of a rotator is about 200
// bytes, of a radio a few kilobytes.
constexpr std::size_t MaxReplyBytes = 16384;

// The carriage return is trimmed too, so that a line ended by "\r\n" still ends in a clean "RPRT
// 0". The result is a copy and may outlive the text.
std::string Trim(std::string_view text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t' || text[first] == '\r')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r')) --last;
    return std::string(text.substr(first, last - first));
}

// Bytes a log may show of a reply: printable ASCII, anything else as '?'.
std::string Printable(std::string_view text)
{
    std::string out;
    // At most 200 bytes, which keeps a long reply from flooding a message. Bytes of 128 and up
    // fail the test whether char is signed or not.
    for (const char c : text.substr(0, 200)) out += (c >= 32 && c < 127) ? c : '?';
    return out;
}

}  // namespace

// On failure returns nothing and sets reason; on success reason is left as it was.
std::optional<Endpoint> ParseEndpoint(std::string_view text, std::string& reason)
{
    Endpoint endpoint;
    std::string_view port;
    // Brackets set off an IPv6 address, whose own colons would hide where the port begins:
    // "[::1]:4533" gives host "::1" and port "4533".
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            reason = "expected [ADDRESS]:PORT";
            return std::nullopt;
        }
        endpoint.Host = std::string(text.substr(1, close - 1));
        port = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        // A second colon means an IPv6 address without brackets, where the last group could be
        // taken for a port.
        if (colon == std::string_view::npos || text.find(':') != colon) {
            reason = "expected HOST:PORT";
            return std::nullopt;
        }
        endpoint.Host = std::string(text.substr(0, colon));
        port = text.substr(colon + 1);
    }
    if (endpoint.Host.empty()) {
        reason = "no host before the port";
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : port) {
        // Testing value before the next digit is added keeps it below 655360, so digits without
        // end cannot overflow it. "70000" passes the loop and is caught by the check after it.
        if (c < '0' || c > '9' || value > 65535) {
            reason = "port is not a number 1..65535";
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // An empty port never enters the loop, so it is refused here.
    if (port.empty() || value == 0 || value > 65535) {
        reason = "port is not a number 1..65535";
        return std::nullopt;
    }
    endpoint.Port = value;
    return endpoint;
}

// Looks the name up once, so that Connection::Open can connect repeatedly without another lookup.
// getaddrinfo may block for as long as the system's resolver takes; neither Connection's timeout
// nor its wake descriptor applies here.
std::optional<ResolvedEndpoint> Resolve(const Endpoint& endpoint, std::string& reason)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(endpoint.Port);
    const int status = getaddrinfo(endpoint.Host.c_str(), port.c_str(), &hints, &found);
    if (status != 0 || found == nullptr) {
        reason = "cannot resolve " + endpoint.Host + ": " + gai_strerror(status);
        return std::nullopt;
    }
    ResolvedEndpoint resolved;
    resolved.Name = endpoint;
    // Copied because freeaddrinfo releases the list. Only the first address is kept; others of the
    // same host are not tried.
    std::memcpy(&resolved.Address, found->ai_addr, found->ai_addrlen);
    resolved.Length = found->ai_addrlen;
    resolved.Family = found->ai_family;
    freeaddrinfo(found);
    return resolved;
}

// For Done and Refused the daemon's own code is shown, as in "RPRT 0" or "RPRT -1".
std::string Reply::Summary() const
{
    switch (Result) {
    case Outcome::Done:
    case Outcome::Refused: return "RPRT " + std::to_string(Code);
    case Outcome::Garbled: return "garbled";
    case Outcome::TimedOut: return "timeout";
    case Outcome::Lost: return "lost";
    case Outcome::Interrupted: return "interrupted";
    }
    return "?";
}

std::optional<std::string> Reply::Field(std::string_view name) const
{
    for (const std::string& field : Fields) {
        // The colon must follow the name at once, so "Azimuth" finds "Azimuth: 120.5" and gives
        // "120.5", but does not match a longer name. The size test comes first because
        // field[name.size()] must exist. The first match wins, and a field with nothing after the
        // colon gives an empty string, not nothing.
        if (field.size() > name.size() && field.compare(0, name.size(), name) == 0 && field[name.size()] == ':')
            return Trim(std::string_view(field).substr(name.size() + 1));
    }
    return std::nullopt;
}

// Splits at semicolons and takes the last field as the status: "get_pos:;Azimuth: 120.5;Elevation:
// 30.0;RPRT 0" gives Done, code 0 and the three fields before the status. Text is set for garbled
// lines as well.
Reply ParseReplyLine(std::string_view line)
{
    Reply reply;
    reply.Text = Printable(line);
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t semicolon = line.find(';', start);
        fields.push_back(Trim(line.substr(start, semicolon == std::string_view::npos ? line.size() - start
                                                                                      : semicolon - start)));
        if (semicolon == std::string_view::npos) break;
        start = semicolon + 1;
    }
    // A trailing ";" leaves an empty last field.
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    // Stays Garbled until the status has been read in full. Ask relies on this to tell an
    // unfinished reply from a complete one.
    reply.Result = Reply::Outcome::Garbled;
    if (fields.empty()) return reply;
    const std::string& last = fields.back();
    // At least six characters means at least one after "RPRT ", so number[0] below exists.
    if (last.size() < 6 || last.compare(0, 5, "RPRT ") != 0) return reply;
    const std::string number = last.substr(5);
    std::size_t at = number[0] == '-' ? 1 : 0;
    // Refuses a lone "-", and the limit of six characters keeps std::stoi from overflowing.
    if (at >= number.size() || number.size() > 6) return reply;
    for (std::size_t i = at; i < number.size(); ++i) {
        if (number[i] < '0' || number[i] > '9') return reply;
    }
    reply.Code = std::stoi(number);
    reply.Result = reply.Code == 0 ? Reply::Outcome::Done : Reply::Outcome::Refused;
    fields.pop_back();
    reply.Fields = std::move(fields);
    return reply;
}

// Only stores its arguments; Open makes the socket. A negative wakeFd means there is none, and the
// descriptor is never closed here.
Connection::Connection(ResolvedEndpoint endpoint, std::chrono::milliseconds timeout, int wakeFd)
    : Endpoint_(std::move(endpoint)), Timeout_(timeout), WakeFd_(wakeFd)
{
}

Connection::~Connection() { Close(); }

// May be called repeatedly. Pending_ goes with the socket, since bytes left from one connection
// would be read as a reply on the next.
void Connection::Close()
{
    if (Fd_ >= 0) ::close(Fd_);
    Fd_ = -1;
    Pending_.clear();
}

Connection::Wait Connection::WaitFor(short events, Clock::time_point deadline)
{
    while (true) {
        // Worked out anew each round, so that signals and early wake-ups do not stretch the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Wait::TimedOut;
        pollfd fds[2] = {{Fd_, events, 0}, {WakeFd_, POLLIN, 0}};
        // The cast cut off part of a millisecond; adding one keeps poll from returning just short
        // of the deadline and spinning through the last stretch.
        const int count = ::poll(fds, WakeFd_ >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1);
        if (count < 0) {
            if (errno == EINTR) continue;
            return Wait::Failed;
        }
        if (count == 0) continue;  // the deadline is checked above
        // Looked at before the socket, so an interruption wins when both are ready. The descriptor
        // is not read here: it stays readable, and later waits are interrupted too, until its
        // owner empties it.
        if (WakeFd_ >= 0 && (fds[1].revents & POLLIN)) return Wait::Interrupted;
        // Errors and hang-ups count as ready as well; the caller's next call on the socket then
        // reports what happened.
        if (fds[0].revents != 0) return Wait::Ready;
    }
}

// Returns nothing on success and the reason on failure. An earlier connection is closed first.
std::optional<std::string> Connection::Open()
{
    Close();
    // Non-blocking, so that connect, send and recv can all be bounded by WaitFor; close-on-exec
    // keeps the socket out of programs started later.
    const int fd = ::socket(Endpoint_.Family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("socket: ") + std::strerror(errno);
    Fd_ = fd;
    // Commands are short and each waits for its reply, so they should leave at once and not be
    // held back to be merged. A failure here costs only speed and is ignored.
    const int one = 1;
    ::setsockopt(Fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(Fd_, reinterpret_cast<const sockaddr*>(&Endpoint_.Address), Endpoint_.Length) != 0) {
        if (errno != EINPROGRESS) {
            // Taken before Close, which may change errno.
            const std::string reason = std::strerror(errno);
            Close();
            return reason;
        }
        const Wait wait = WaitFor(POLLOUT, Clock::now() + Timeout_);
        if (wait != Wait::Ready) {
            Close();
            return wait == Wait::Interrupted ? "interrupted" : "connect timed out";
        }
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(Fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            const std::string reason = std::strerror(error != 0 ? error : errno);
            Close();
            return reason;
        }
    }
    return std::nullopt;
}

// Closing is what keeps replies matched to commands: after a timeout the late reply could
// otherwise be taken for the answer to the next command. The text is passed by value, so it is
// complete before Close clears Pending_.
Reply Connection::Fail(Reply::Outcome outcome, std::string text)
{
    Close();
    Reply reply;
    reply.Result = outcome;
    reply.Text = std::move(text);
    return reply;
}

Reply Connection::Ask(std::string_view command)
{
    if (Fd_ < 0) return Fail(Reply::Outcome::Lost, "not connected");
    // One deadline for sending and for the whole reply, however many pieces either takes.
    const Clock::time_point deadline = Clock::now() + Timeout_;
    // Whatever came unasked (a late reply) would be taken for this one's.
    if (!Pending_.empty()) return Fail(Reply::Outcome::Garbled, "unasked bytes " + Printable(Pending_));
    // The leading ";" asks for the extended reply, with named fields joined by ";" and closed by
    // RPRT. The command must hold no newline, which would end it early.
    const std::string line = ";" + std::string(command) + "\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
        // May take only part of the line, hence the loop. MSG_NOSIGNAL turns a write to a closed
        // connection into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(Fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Wait wait = WaitFor(POLLOUT, deadline);
            if (wait == Wait::Ready) continue;
            if (wait == Wait::TimedOut) return Fail(Reply::Outcome::TimedOut, "send timed out");
            if (wait == Wait::Interrupted) return Fail(Reply::Outcome::Interrupted, "interrupted");
        }
        return Fail(Reply::Outcome::Lost, std::string("send: ") + std::strerror(errno));
    }
    // The reply ends with the line that ends in "RPRT n". rigctld 4.5 with
    // several clients at once sometimes forgets the ";" of one and answers
    // field by field, one a line: the lines up to the RPRT are one reply.
    std::string reply;
    while (true) {
        const std::size_t end = Pending_.find('\n');
        if (end != std::string::npos) {
            // Joined this way, a reply spread over lines looks like the one-line form: "Azimuth:
            // 120.5", "Elevation: 30.0" and "RPRT 0" become "Azimuth: 120.5;Elevation: 30.0;RPRT
            // 0".
            if (!reply.empty()) reply += ';';
            reply.append(Pending_, 0, end);
            Pending_.erase(0, end + 1);
            Reply parsed = ParseReplyLine(reply);
            // Refused is a complete answer and is returned with the connection open. Garbled only
            // means that no RPRT has come yet.
            if (parsed.Result != Reply::Outcome::Garbled) return parsed;
            if (reply.size() > MaxReplyBytes) return Fail(Reply::Outcome::Garbled, "no RPRT in " + Printable(reply));
            continue;
        }
        // Bounds a line that never ends; the check above bounds complete lines that never bring an
        // RPRT.
        if (Pending_.size() + reply.size() > MaxReplyBytes)
            return Fail(Reply::Outcome::Garbled, "no RPRT in " + Printable(reply + Pending_));
        const Wait wait = WaitFor(POLLIN, deadline);
        if (wait == Wait::TimedOut)
            return Fail(Reply::Outcome::TimedOut,
                        reply.empty() ? "no reply within the timeout" : "no RPRT within the timeout after " + Printable(reply));
        if (wait == Wait::Interrupted) return Fail(Reply::Outcome::Interrupted, "interrupted");
        if (wait == Wait::Failed) return Fail(Reply::Outcome::Lost, std::string("poll: ") + std::strerror(errno));
        char buffer[4096];
        const ssize_t n = ::recv(Fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            Pending_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // A socket reported ready may still have nothing to read; going round again is bounded by
        // the deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        return Fail(Reply::Outcome::Lost, n == 0 ? "end of file" : std::string("recv: ") + std::strerror(errno));
    }
}

void Backoff::Failed(Clock::time_point now)
{
    static constexpr std::chrono::milliseconds Steps[] = {std::chrono::milliseconds(250), std::chrono::milliseconds(500),
                                                          std::chrono::milliseconds(1000),
                                                          std::chrono::milliseconds(2000)};
    const int last = static_cast<int>(sizeof Steps / sizeof Steps[0]) - 1;
    // Successive failures wait 250, 500, 1000 and 2000 ms, and 2000 ms from then on, as the index
    // stops at the last step.
    Next_ = now + Steps[Failures_ < last ? Failures_ : last];
    ++Failures_;
}

// After this the next failure counts as the first again and waits 250 ms.
void Backoff::Reset()
{
    Failures_ = 0;
    Next_ = Clock::time_point{};
}

}  // namespace hamlib
