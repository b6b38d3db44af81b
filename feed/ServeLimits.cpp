// moonkepler-tle serve's bound on one request's reading: the recv() in the library's place, the renewing thread pool.
#include "feed/ServeParts.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <set>

namespace feed {

thread_local long RequestBytesLeft = -1;

std::mutex OpenMutex;
std::multiset<int> OpenConnections;

namespace {

thread_local int ThreadConnection = -1;
// When this thread's request began (its first byte), or none.
thread_local bool RequestBegun = false;
thread_local std::chrono::steady_clock::time_point RequestBegan;

void NoteConnection(int socket)
{
    std::lock_guard<std::mutex> lock(OpenMutex);
    if (ThreadConnection >= 0) OpenConnections.erase(OpenConnections.find(ThreadConnection));
    ThreadConnection = socket;
    if (socket >= 0) OpenConnections.insert(socket);
}

bool RequestTimeSpent()
{
    return RequestBegun && std::chrono::steady_clock::now() - RequestBegan > std::chrono::seconds(RequestSeconds);
}

void NoteRequestBytes()
{
    if (RequestBegun) return;
    RequestBegun = true;
    RequestBegan = std::chrono::steady_clock::now();
}

}  // namespace

void RequestArrived() { RequestBegun = false; }

}  // namespace feed

// Bound beyond cpp-httplib: the library reads a request's headers into memory
// however many there are (110 MB of legal header lines made a server of 250
// MB), and its reading is compiled into Debian's shared library. It reads
// through recv(), which this definition takes the place of in the process:
// on a connection's thread a request may take RequestBudget bytes, then
// the read fails as a reset connection and the library drops it. Other
// threads read as recv() always does (recvfrom without an address).
extern "C" ssize_t recv(int socket, void* buffer, size_t length, int flags)
{
    long& left = feed::RequestBytesLeft;
    if (left >= 0 && socket != feed::ThreadConnection) feed::NoteConnection(socket);
    if (left == 0 || (left > 0 && feed::RequestTimeSpent())) {
        errno = ECONNRESET;
        return -1;
    }
    if (left > 0 && length > static_cast<size_t>(left)) length = static_cast<size_t>(left);
    const ssize_t n = recvfrom(socket, buffer, length, flags, nullptr, nullptr);
    if (n == 0 && left >= 0 && (flags & MSG_PEEK) != 0 && length > 0) {
        // The library peeks before it writes an answer and takes the end
        // of the client's sending (a half close, as `nc -N` makes after its
        // request) for a dead connection: the answer would not be sent. The
        // peek sees a byte; the next read sees the end, and the connection
        // is closed after the answer.
        static_cast<char*>(buffer)[0] = '\0';
        return 1;
    }
    if (n > 0 && left > 0 && (flags & MSG_PEEK) == 0) {
        left -= n;
        feed::NoteRequestBytes();
    }
    return n;
}

namespace feed {

void BudgetedPool::enqueue(std::function<void()> job)
{
    httplib::ThreadPool::enqueue([job = std::move(job)] {
        RequestBytesLeft = RequestBudget;
        RequestBegun = false;
        job();
        RequestBytesLeft = -1;
        NoteConnection(-1);
    });
}

}  // namespace feed
