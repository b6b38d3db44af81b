// moonkepler-tle serve's bound on one request's reading: the recv() in the library's place, the renewing thread pool.
#include "feed/ServeParts.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>

#include "core/Units.h"

namespace feed {

void OpenConnections::Move(int& current, int socket)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (current >= 0) sockets_.erase(sockets_.find(current));
    current = socket;
    if (socket >= 0) sockets_.insert(socket);
}

void OpenConnections::ForEach(const std::function<void(int socket)>& visit)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const int socket : sockets_) visit(socket);
}

namespace {

// Set by BudgetedPool for the length of each job (see ThisConnection).
thread_local ConnectionThread* CurrentConnection = nullptr;

}  // namespace

ConnectionThread* ThisConnection() { return CurrentConnection; }

void BudgetedPool::enqueue(std::function<void()> job)
{
    ++counts_.waiting_;
    httplib::ThreadPool::enqueue([this, job = std::move(job)] {
        ++counts_.held_;
        --counts_.waiting_;
        {
            ConnectionThread connection(open_);
            CurrentConnection = &connection;
            job();
            CurrentConnection = nullptr;
        }
        --counts_.held_;
    });
}

const std::string& ConnectionThread::DateNow()
{
    // The second HttpDate prints (the nearest).
    const double now = NowUtcJulianDay();
    const auto second = static_cast<std::time_t>(std::floor((now - core::UnixEpochJulianDay) * 86400.0 + 0.5));
    if (second != dateSecond_) {
        date_ = HttpDate(now);
        dateSecond_ = second;
    }
    return date_;
}

void ConnectionThread::CloseAfterAnswer()
{
    if (socket_ >= 0) shutdown(socket_, SHUT_RD);
}

// Bound beyond cpp-httplib: the library reads a request's headers into memory
// however many there are (110 MB of legal header lines made a server of 250
// MB), and its reading is compiled into Debian's shared library. It reads
// through recv(), which the definition below takes the place of in the
// process: on a connection's thread a request may take RequestBudget bytes,
// then the read fails as a reset connection and the library drops it. Other
// threads read as recv() always does (recvfrom without an address).
ssize_t ConnectionThread::Receive(int socket, void* buffer, std::size_t length, int flags)
{
    if (socket != socket_) open_.Move(socket_, socket);
    const bool timeSpent =
        begun_ && std::chrono::steady_clock::now() - began_ > std::chrono::seconds(RequestSeconds);
    if (bytesLeft_ == 0 || (bytesLeft_ > 0 && timeSpent)) {
        errno = ECONNRESET;
        return -1;
    }
    if (bytesLeft_ > 0 && length > static_cast<std::size_t>(bytesLeft_)) length = static_cast<std::size_t>(bytesLeft_);
    const ssize_t n = recvfrom(socket, buffer, length, flags, nullptr, nullptr);
    if (n == 0 && (flags & MSG_PEEK) != 0 && length > 0) {
        // The library peeks before it writes an answer and takes the end
        // of the client's sending (a half close, as `nc -N` makes after its
        // request) for a dead connection: the answer would not be sent. The
        // peek sees a byte; the next read sees the end, and the connection
        // is closed after the answer.
        static_cast<char*>(buffer)[0] = '\0';
        return 1;
    }
    if (n > 0 && bytesLeft_ > 0 && (flags & MSG_PEEK) == 0) {
        bytesLeft_ -= n;
        if (!begun_) {
            begun_ = true;
            began_ = std::chrono::steady_clock::now();
        }
    }
    return n;
}

}  // namespace feed

extern "C" ssize_t recv(int socket, void* buffer, size_t length, int flags)
{
    if (feed::ConnectionThread* connection = feed::ThisConnection())
        return connection->Receive(socket, buffer, length, flags);
    return recvfrom(socket, buffer, length, flags, nullptr, nullptr);
}
