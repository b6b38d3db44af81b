#pragma once
// Pieces of the track's tests: free loopback ports, child processes (the
// track itself and Hamlib's dummy daemons) run in a test's own temporary
// directory, a client that polls a daemon, and the ELP truth a command is
// checked against. Loopback only (127.0.0.1).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Calendar.h"
#include "tracking/StationCheck.h"
#include "tracking/Station.h"

namespace tracktest {

using Steady = std::chrono::steady_clock;

// A TCP port of 127.0.0.1 that was free a moment ago (bound to port 0 and released).
inline unsigned FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A connected socket to 127.0.0.1:port, or -1 (within `wait`).
inline int ConnectLoopback(unsigned port, std::chrono::milliseconds wait = std::chrono::milliseconds(5000))
{
    const Steady::time_point end = Steady::now() + wait;
    while (true) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        if (Steady::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A child process in `workDir`, standard output and error to files there;
// killed (SIGKILL) and reaped by the destructor if still running.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::string& workDir, const std::string& outPath,
          const std::string& errPath)
    {
        Pid_ = ::fork();
        if (Pid_ == 0) {
            if (::chdir(workDir.c_str()) != 0) _exit(126);
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) _exit(126);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~Child()
    {
        if (Running()) {
            ::kill(Pid_, SIGKILL);
            Wait(std::chrono::seconds(10));
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Running() const { return Pid_ > 0 && !Status_; }
    void Signal(int signal) const
    {
        if (Running()) ::kill(Pid_, signal);
    }
    // The exit status (128 + signal when killed), or nothing after `limit`.
    std::optional<int> Wait(std::chrono::milliseconds limit)
    {
        const Steady::time_point end = Steady::now() + limit;
        while (!Status_) {
            int status = 0;
            const pid_t done = ::waitpid(Pid_, &status, WNOHANG);
            if (done == Pid_) {
                Status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (Steady::now() >= end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Status_;
    }

private:
    pid_t Pid_ = -1;
    std::optional<int> Status_;
};

// Hamlib's dummy rotator or radio (model 1) on 127.0.0.1:port, listening
// when the constructor returns (Ok()).
class Daemon {
public:
    Daemon(const std::string& program, unsigned port, const std::string& workDir,
           const std::vector<std::string>& extra = {})
        : Child_(Arguments(program, port, extra), workDir, workDir + "/" + program + ".out",
                 workDir + "/" + program + ".err")
    {
        const int fd = ConnectLoopback(port);
        Ok_ = fd >= 0;
        if (fd >= 0) ::close(fd);
    }
    bool Ok() const { return Ok_; }
    // SIGSTOP and SIGCONT: a daemon that hangs and comes back.
    void Signal(int signal) const { Child_.Signal(signal); }
    void Kill()
    {
        Child_.Signal(SIGKILL);
        Child_.Wait(std::chrono::seconds(5));
    }

private:
    static std::vector<std::string> Arguments(const std::string& program, unsigned port,
                                              const std::vector<std::string>& extra)
    {
        std::vector<std::string> argv = {program, "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }
    Child Child_;
    bool Ok_ = false;
};

// One ";"-prefixed command and its reply on a connected socket, lines
// joined by ";" (within 2 s); "" when no RPRT came.
inline std::string AskLine(int fd, const std::string& command)
{
    const std::string line = ";" + command + "\n";
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return "";
    // Up to the line with RPRT (rigctld 4.5 with several clients sometimes
    // answers one field a line).
    std::string reply;
    const Steady::time_point end = Steady::now() + std::chrono::seconds(2);
    while (reply.find("RPRT") == std::string::npos && Steady::now() < end) {
        pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return "";
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    if (reply.find("RPRT") == std::string::npos) return "";
    for (char& c : reply) c = c == '\n' ? ';' : c;
    return reply;
}

// The number after "Name: " in a reply line.
inline std::optional<double> FieldValue(const std::string& reply, const std::string& name)
{
    const std::size_t at = reply.find(name + ": ");
    if (at == std::string::npos) return std::nullopt;
    return std::strtod(reply.c_str() + at + name.size() + 2, nullptr);
}

// A second client of a daemon that asks one command every `period` on a
// thread of its own, and keeps the replies with the time they came.
class Poller {
public:
    struct Sample {
        Steady::time_point At;
        std::string Reply;
    };
    Poller(unsigned port, std::string command, std::chrono::milliseconds period)
        : Port_(port), Command_(std::move(command)), Period_(period), Thread_([this] { Loop(); })
    {
    }
    ~Poller()
    {
        Stop_ = true;
        Thread_.join();
    }
    std::vector<Sample> Samples()
    {
        std::lock_guard<std::mutex> lock(Mutex_);
        return Samples_;
    }

private:
    void Loop()
    {
        int fd = -1;
        while (!Stop_) {
            if (fd < 0) fd = ConnectLoopback(Port_, std::chrono::milliseconds(50));
            if (fd >= 0) {
                const std::string reply = AskLine(fd, Command_);
                if (reply.empty()) {
                    ::close(fd);
                    fd = -1;
                } else {
                    std::lock_guard<std::mutex> lock(Mutex_);
                    Samples_.push_back({Steady::now(), reply});
                }
            }
            std::this_thread::sleep_for(Period_);
        }
        if (fd >= 0) ::close(fd);
    }

    unsigned Port_;
    std::string Command_;
    std::chrono::milliseconds Period_;
    std::atomic<bool> Stop_{false};
    std::mutex Mutex_;
    std::vector<Sample> Samples_;
    std::thread Thread_;
};

// One line of the track's log.
struct LogLine {
    double Utc = 0.0;  // UTC Julian Day
    std::vector<std::string> Fields;
};

// "2025-03-05T15:00:03.525Z" as a UTC Julian Day.
inline double ParseIsoUtc(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lfZ", &year, &month, &day, &hour, &minute, &second) != 6) return NAN;
    return core::JulianDayAt0h(year, month, day) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// The log's rows after its header (tab-separated, 8 fields each).
inline std::vector<LogLine> ParseLog(const std::string& text)
{
    std::vector<LogLine> lines;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        LogLine row;
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = line.find('\t', start);
            row.Fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        row.Utc = ParseIsoUtc(row.Fields[0]);
        lines.push_back(row);
    }
    return lines;
}

// The ELP truth at a UTC instant as the station sees it (the Moon summed
// directly, not between nodes as the track reads it).
inline tracking::TopocentricView Truth(const tracking::Station& site, double utc)
{
    const tracking::TruthState moon = tracking::ElpMoonState(utc);
    return tracking::ViewFromStation(site, utc, moon.Position, moon.Velocity);
}

inline double Wrap180(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

}  // namespace tracktest
