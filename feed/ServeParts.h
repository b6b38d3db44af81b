#pragma once
// The parts of moonkepler-tle serve that its files share: the read bound of
// each connection (feed/ServeLimits.cpp), the routes and their answers
// (feed/ServeRoutes.cpp), the HTML page (feed/ServePage.cpp). For feed/ only.

#include <httplib.h>

#include <atomic>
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

// Bytes the thread answering a connection may still read before the request
// it reads is routed; -1 on every other thread.
inline constexpr long RequestBudget = 64 * 1024;
extern thread_local long RequestBytesLeft;

// Seconds a request may take to arrive, from its first byte to its last
// (the library's timeout bounds each read alone: a client that sends a byte
// a second would hold a thread for as long as it likes). Once they are
// spent, the next read fails as a reset connection and the library drops it.
inline constexpr int RequestSeconds = 5;
// The request being read on this thread has come in whole (the answer is
// being made): the next byte read starts the next one's time.
void RequestArrived();

// The connections being answered (each thread's, as its reads name it), so
// that a stop can end those kept alive at once instead of after their idle
// time: cpp-httplib waits for them.
extern std::mutex OpenMutex;
extern std::multiset<int> OpenConnections;

// The connections' thread pool: each connection's thread starts with a
// fresh budget, and each request routed renews it.
class BudgetedPool : public httplib::ThreadPool {
public:
    using httplib::ThreadPool::ThreadPool;
    void enqueue(std::function<void()> job) override;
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
