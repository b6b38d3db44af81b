#pragma once
// A client of Hamlib's network daemons (rotctld, rigctld): their text
// protocol over TCP, one command a line. Every command is sent with the ";"
// prefix, so that every reply is one line of fields separated by ";" ending
// in "RPRT n" (0 success, negative a Hamlib error); lines without it are
// taken as fields of the reply until the line with it. Every wait is bounded:
// the connect, each write and each reply have a timeout, and a second
// descriptor (a signal's) can cut any wait short. No reply at all (an
// unknown command), a garbled one, end of file or a timeout close the
// connection, since a late reply would be read as the next one's.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>

namespace hamlib {

// HOST:PORT of a daemon: a name or numeric address (IPv6 in brackets:
// "[::1]:4533") and a port 1..65535.
struct Endpoint {
    std::string Host;
    unsigned Port = 0;
};

// HOST:PORT; the reason when it is not one.
// Check:  "127.0.0.1:4533" gives 127.0.0.1, 4533; "[::1]:4532" gives ::1,
//         4532; "localhost" and "h:0" are refused.
std::optional<Endpoint> ParseEndpoint(std::string_view text, std::string& reason);

// The daemon's address, looked up once (getaddrinfo may wait on a name
// server: it is called before any clock runs, never in the loop).
struct ResolvedEndpoint {
    Endpoint Name;
    sockaddr_storage Address = {};
    socklen_t Length = 0;
    int Family = 0;
};
std::optional<ResolvedEndpoint> Resolve(const Endpoint& endpoint, std::string& reason);

// What one command got back.
struct Reply {
    enum class Outcome {
        Done,         // RPRT 0
        Refused,      // RPRT n, n != 0: the daemon's error (Code)
        Garbled,      // no final RPRT field within the longest reply taken (16 KB)
        TimedOut,     // no line with RPRT within the timeout
        Lost,         // end of file, a refused connect, a broken pipe
        Interrupted,  // the wake descriptor became readable
    };
    Outcome Result = Outcome::Lost;
    int Code = 0;                     // the RPRT number, for Done and Refused
    std::vector<std::string> Fields;  // the fields before RPRT, the echoed command first
    std::string Text;                 // the line as read, without its end; or what went wrong

    bool Ok() const { return Result == Outcome::Done; }
    // "RPRT n", or a word for what went wrong ("timeout", "lost", ...), for a log.
    std::string Summary() const;
    // The value of a field "Name: value" (";p" gives "Azimuth: 10.00").
    std::optional<std::string> Field(std::string_view name) const;
};

// Reads one reply line ("set_pos: 1 2;RPRT 0") into a reply; Garbled when
// it has no final "RPRT n".
Reply ParseReplyLine(std::string_view line);

using Clock = std::chrono::steady_clock;

// One connection to one daemon. Not thread-safe; no global state.
class Connection {
public:
    // wakeFd: a descriptor whose readability ends any wait (a signalfd), or -1.
    Connection(ResolvedEndpoint endpoint, std::chrono::milliseconds timeout, int wakeFd);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool IsOpen() const { return Fd_ >= 0; }
    // Connects within the timeout; the reason when it did not.
    std::optional<std::string> Open();
    void Close();

    // Sends ";" + command + "\n" and reads the one reply line. Anything but
    // Done and Refused closes the connection. A closed connection gives Lost
    // without sending.
    Reply Ask(std::string_view command);

    const Endpoint& Name() const { return Endpoint_.Name; }
    // The descriptor that ends waits from now on (-1: none, for the last
    // commands after a stop).
    void SetWakeFd(int fd) { WakeFd_ = fd; }

private:
    enum class Wait { Ready, TimedOut, Interrupted, Failed };
    Wait WaitFor(short events, Clock::time_point deadline);
    Reply Fail(Reply::Outcome outcome, std::string text);

    ResolvedEndpoint Endpoint_;
    std::chrono::milliseconds Timeout_;
    int WakeFd_ = -1;
    int Fd_ = -1;
    std::string Pending_;  // bytes read after the last line end
};

// When to try a lost daemon again: at once at the start, then after 0.25 s,
// 0.5 s, 1 s and 2 s between tries at most, so that a daemon back after a
// restart is reached within 2 s of listening.
class Backoff {
public:
    // Whether a try is due now.
    bool Due(Clock::time_point now) const { return now >= Next_; }
    // A try failed at `now`: the next waits longer.
    void Failed(Clock::time_point now);
    // A command got its answer: the next loss starts from the shortest wait.
    void Reset();
    Clock::time_point Next() const { return Next_; }
    int Failures() const { return Failures_; }

private:
    Clock::time_point Next_{};
    int Failures_ = 0;
};

}  // namespace hamlib
