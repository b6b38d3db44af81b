#pragma once
// The parts of moonkepler-tle serve that its files share: each connection's
// state on the thread that answers it and the thread pool that counts them
// (feed/ServeLimits.cpp), the routes and their answers
// (feed/ServeRoutes.cpp), the HTML page (feed/ServePage.cpp). For feed/ only.

#include <httplib.h>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "feed/Feed.h"
#include "feed/Serve.h"
#include "tle/Subcommands.h"

namespace feed {

// Bytes one request may take, from its first byte until it is routed.
inline constexpr long RequestBudget = 64 * 1024;

// Seconds a request may take to arrive, from its first byte to its last
// (the library's timeout bounds each read alone: a client that sends a byte
// a second would hold a thread for as long as it likes). Once they are
// spent, the next read fails as a reset connection and the library drops it.
inline constexpr int RequestSeconds = 5;

// The connections being answered (each thread's, as its reads name it), so
// that a stop can end those kept alive at once instead of after their idle
// time: cpp-httplib waits for them.
class OpenConnections {
public:
    // A thread's connection changes from `current` to `socket` (-1: none);
    // `current` becomes `socket`.
    void Move(int& current, int socket);
    // visit(socket) for each connection being answered, under the lock.
    void ForEach(const std::function<void(int socket)>& visit);

private:
    std::mutex mutex_;
    std::multiset<int> sockets_;
};

// What the thread answering one connection keeps of it: the bound on the
// reading of the request under way, the socket its reads name, the Date
// header of the last second it answered in.
class ConnectionThread {
public:
    explicit ConnectionThread(OpenConnections& open) : open_(open) {}
    ~ConnectionThread() { open_.Move(socket_, -1); }
    ConnectionThread(const ConnectionThread&) = delete;
    ConnectionThread& operator=(const ConnectionThread&) = delete;

    // A request is routed: the next one may take RequestBudget bytes again.
    void RenewBudget() { bytesLeft_ = RequestBudget; }
    // The request being read has come in whole (the answer is being made):
    // the next byte read starts the next one's time.
    void RequestArrived() { begun_ = false; }
    // The library's recv() on this thread (feed/ServeLimits.cpp).
    ssize_t Receive(int socket, void* buffer, std::size_t length, int flags);
    // The HTTP date (IMF-fixdate) of now, made once a second.
    const std::string& DateNow();
    // Ends the connection once the answer being made is written: its reading
    // side is shut, so that the library finds the end where it would wait for
    // the next request, and closes it.
    void CloseAfterAnswer();

private:
    OpenConnections& open_;
    long bytesLeft_ = RequestBudget;
    int socket_ = -1;
    // When this thread's request began (its first byte), if it has.
    bool begun_ = false;
    std::chrono::steady_clock::time_point began_;
    std::time_t dateSecond_ = -1;
    std::string date_;
};

// The ConnectionThread of the calling thread, or nullptr on a thread that
// answers no connection. This is the one thread_local of the server:
// recv(), which the compiled library calls with nothing but the socket, and
// the library's handlers, which get only the request, find their
// connection's state through it. BudgetedPool sets it for each job's
// lifetime; the state itself lives on that job's stack.
ConnectionThread* ThisConnection();

// The connections that hold one of the pool's threads, and those accepted
// that wait for one.
class ConnectionThreads {
public:
    explicit ConnectionThreads(std::size_t threads) : threads_(static_cast<long>(threads)) {}
    // Every thread holds a connection, and accepted ones wait for a thread.
    bool AllHeldAndOthersWait() const { return waiting_ > 0 && held_ >= threads_; }

private:
    friend class BudgetedPool;
    const long threads_;
    std::atomic<long> waiting_{0}, held_{0};
};

// The connections' thread pool: each job (one connection, kept alive or
// not) runs with a ConnectionThread of its own, whose budget every request
// routed renews, and is counted in `counts`.
class BudgetedPool : public httplib::ThreadPool {
public:
    BudgetedPool(std::size_t threads, OpenConnections& open, ConnectionThreads& counts)
        : httplib::ThreadPool(threads), open_(open), counts_(counts)
    {
    }
    void enqueue(std::function<void()> job) override;

private:
    OpenConnections& open_;
    ConnectionThreads& counts_;
};

double NowUtcJulianDay();

// The HTTP date (IMF-fixdate) of a UTC Julian Day.
std::string HttpDate(double utcJulianDay);

std::string HtmlText(const std::string& text);

std::string UrlValue(const std::string& text);

struct MoonRoute {
    const char* Path;
    FeedFormat Format;
    const char* What;  // for the page
};
// Its length here and in the table agree, or the table does not compile.
extern const MoonRoute MoonRoutes[8];

struct Counters {
    std::atomic<long> Requests{0};
    std::atomic<long> NotModified{0};
    std::atomic<long> BadRequests{0};
    std::atomic<long> NotFound{0};
};

class Service {
public:
    Service(const ServeRequest& options, Feed& feed) : options_(options), feed_(feed) {}

    void Handle(const httplib::Request& request, httplib::Response& response);

    // Every answer, the library's own (400, 413, 414) included.
    void Count(int status);

private:
    void Route(const httplib::Request& request, httplib::Response& response);

    static void Plain(httplib::Response& response, int status, const std::string& text);

    // The answer for the query's instant (now when none is given). With
    // twoDigitForm, an instant whose set a two-line form cannot carry is
    // refused before anything is fitted.
    std::shared_ptr<const FeedAnswer> AnswerOf(const std::map<std::string, std::string>& query, double now,
                                               bool& fixed, bool twoDigitForm = false);

    // Seconds since 1970 of an HTTP date (IMF-fixdate), or false.
    static bool ReadHttpDate(const std::string& text, std::time_t& seconds);

    static std::time_t UnixSeconds(double utcJulianDay);

// Last-Modified: the span's start, never later than the answer's own date.
static double LastModified(const FeedAnswer& answer, double now) { return std::min(answer.StartUtcJulianDay, now); }

    void Validators(httplib::Response& response, const FeedAnswer& answer, bool fixed, double now);

    static bool Matches(const std::string& ifNoneMatch, const std::string& etag);

    void Answer(const httplib::Request& request, httplib::Response& response, FeedFormat format,
                const std::map<std::string, std::string>& query);

    static std::string Figure(double degrees);

    // ?site=: the station (tracking::CheckStation's bounds), refused as BadRequest.
    std::optional<tracking::Station> SiteOf(const std::map<std::string, std::string>& query) const;
    // ?frequency= in MHz (empty or none: 0).
    double FrequencyOf(const std::map<std::string, std::string>& query) const;

    void Page(const httplib::Request& request, httplib::Response& response,
              const std::map<std::string, std::string>& query);

    void Health(httplib::Response& response);

    const ServeRequest& options_;
    Feed& feed_;
    Counters counters_;
};

}  // namespace feed
