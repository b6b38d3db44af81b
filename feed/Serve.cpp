// moonkepler-tle serve: the feed over HTTP (cpp-httplib), for trackers that
// fetch their sets from a URL on a schedule.
//
//   /moon.tle /moon.2le /moon.amsat /moon.xml /moon.json /moon.csv /moon.kvn
//       one set, fitted for the window of N hours from the whole hour of now
//       (feed/Feed.h); /moon.svg its error
//   /gp.php?CATNR=N&FORMAT=TLE|3LE|2LE|XML|KVN|JSON|JSON-PRETTY|CSV
//       the same as the public GP catalogues ask for it
//   ?at=INSTANT on any of them: the set for another instant (UTC);
//   ?hours=N (1 to 72) another window than the server's (--span, 26 h)
//   /        a page naming the URLs, with the current set and its error
//   /healthz counters (JSON)
//
// Bounds: cpp-httplib's compiled limits (request line 8192 bytes: 414;
// a header line 8192 bytes: 400), request bodies of at most 1 KiB (413),
// at most 64 KiB read for one request (the library bounds the length of a
// header line but not their number: see RequestBudget), 5 s for a request
// to arrive from its first byte (RequestSeconds; 2 s for each read), 5 s to
// write an answer, 5 s idle on a kept-alive connection (no count of requests
// on one: see KeepAliveRequests). Only fixed paths are answered: nothing
// reaches the file system. SIGINT and SIGTERM stop it:
// answers being made are finished (for at most 10 s), connections waiting
// for a request are ended; SIGHUP is logged and ignored.
//
// This file: the server object (FeedServer: the stop signals, the library's
// limits and handlers, listen, the stop) that RunServe runs. The routes are
// in feed/ServeRoutes.cpp, the page in feed/ServePage.cpp, the read bound in
// feed/ServeLimits.cpp.

#include <pthread.h>
#include <signal.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "feed/Serve.h"
#include "feed/Feed.h"
#include "feed/ServeParts.h"
#include "tle/Subcommands.h"
#include "tle/TleOutput.h"

namespace feed {

namespace {

// Threads answering connections: each kept-alive connection holds one while
// it is open (cpp-httplib's model), so they bound the clients served at once;
// the others wait in the queue. 1024 serve 500 clients without their
// waiting for a thread (measured: docs/tuning.md).
constexpr std::size_t ServerThreads = 1024;
constexpr int ListenBacklog = 1024;
constexpr std::size_t MaximumBody = 1024;
constexpr time_t TimeoutSeconds = 5;
constexpr time_t ReadTimeoutSeconds = 2;
// After SIGINT or SIGTERM, answers being made are finished for at most this
// long before every connection is cut.
constexpr auto StopGrace = std::chrono::seconds(10);
// A kept-alive connection is not closed after a small count of requests: it
// holds its thread until it is idle for TimeoutSeconds, or until an answer
// is written while other connections wait for a thread (then it is closed
// after that answer, and its client connects again behind them). A small
// count would close busy connections when no one waits, and would not stop
// an idle one from holding its thread. The library says the count in its
// Keep-Alive header (max=): a million, a number every client reads, where
// the largest count it could keep would be twenty digits.
constexpr std::size_t KeepAliveRequests = 1000000;

std::string AddressText(const std::string& host, int port)
{
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// The library would cut a body to a Range while keeping the status the
// route sets (200 with part of the body, under the whole body's ETag: a
// cache in front would keep the part as the set), and gzip or brotli a body
// under the plain body's ETag and without Vary. The answers are a few
// hundred bytes to a few kB: neither is worth its trouble, and both are
// turned off by taking what asks for them out of the request before the
// library acts on it. The Request is the library's own non-const object,
// handed to the handlers as const.
void IgnoreRangeAndEncoding(const httplib::Request& request)
{
    auto& own = const_cast<httplib::Request&>(request);
    own.ranges.clear();
    own.headers.erase("Accept-Encoding");
}

// SIGINT and SIGTERM (and SIGHUP, which is ignored) are taken by one thread
// (sigwait), which stops the server: they are blocked from the server's
// making on, so that every thread it starts inherits the mask, and the
// mask before is restored when it goes.
class StopSignals {
public:
    StopSignals()
    {
        sigemptyset(&waited_);
        sigaddset(&waited_, SIGINT);
        sigaddset(&waited_, SIGTERM);
        sigaddset(&waited_, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &waited_, &previous_);
    }
    ~StopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // The next of them (SIGHUP included).
    int Wait() const
    {
        int signal = 0;
        sigwait(&waited_, &signal);
        return signal;
    }

private:
    sigset_t waited_, previous_;
};

// The server: its options, the feed and its routes, cpp-httplib's Server,
// the connections being answered and the stop. RunServe's steps are its
// members, in their order.
class FeedServer {
public:
    FeedServer(const ServeRequest& options, io::TextSink& errors) : options_(options), errors_(errors) {}

    int Run()
    {
        if (!CheckCacheFolder()) return tle::ExitBadInput;
        MakeFeed();
        Configure();
        if (!Listen()) return tle::ExitCannotServe;
        Announce();
        return ServeUntilStopped();
    }

private:
    // The cache folder is a folder the server may write files in.
    bool CheckCacheFolder()
    {
        // A file size limit ends a process that passes it (SIGXFSZ) unless the
        // signal is ignored: then the write fails (EFBIG), as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        if (options_.CacheFolder.empty()) return true;
        struct stat folder {};
        if (stat(options_.CacheFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
            errors_.Write("moonkepler-tle: --cache-dir " + options_.CacheFolder + ": not a folder\n");
            return false;
        }
        if (std::string reason; !CacheFolderWritable(options_.CacheFolder, reason)) {
            errors_.Write("moonkepler-tle: --cache-dir " + options_.CacheFolder +
                          ": cannot write files there: " + reason + "\n");
            return false;
        }
        return true;
    }

    // The feed, logging to errors, and the routes that answer from it.
    void MakeFeed()
    {
        FeedOptions feedOptions;
        feedOptions.DefaultHours = options_.SpanHours;
        feedOptions.CatalogNumber = options_.CatalogNumber;
        feedOptions.Moon = options_.Moon;
        feedOptions.CacheFolder = options_.CacheFolder;
        feedOptions.Dut1Seconds = options_.Dut1Seconds;
        feedOptions.IersPath = options_.IersPath;
        feedOptions.Log = [this](const std::string& line) { Log(line); };
        feed_ = std::make_unique<Feed>(feedOptions);
        service_ = std::make_unique<Service>(options_, *feed_);
    }

    void Log(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(logMutex_);
        try {
            errors_.Write("moonkepler-tle: " + line + "\n");
        } catch (const std::exception&) {
            // A log that cannot be written does not stop the answers.
        }
    }

    // cpp-httplib's limits and handlers.
    void Configure()
    {
        http_.new_task_queue = [this] { return new BudgetedPool(ServerThreads, open_, threads_); };
        http_.set_payload_max_length(MaximumBody);
        // Each read waits at most ReadTimeoutSeconds, and the whole request
        // may take RequestSeconds from its first byte (feed/ServeLimits.cpp): a
        // client trickling bytes is dropped after at most their sum.
        http_.set_read_timeout(ReadTimeoutSeconds, 0);
        http_.set_write_timeout(TimeoutSeconds, 0);
        http_.set_keep_alive_timeout(TimeoutSeconds);
        http_.set_keep_alive_max_count(KeepAliveRequests);
        http_.set_tcp_nodelay(true);
        http_.set_socket_options([this](int socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            listening_ = socket;
        });
        // GET and HEAD are answered before routing (below).
        auto refuse = [](const httplib::Request&, httplib::Response& response) {
            response.status = 405;
            response.set_header("Allow", "GET, HEAD");
            response.set_content("only GET and HEAD are answered\n", "text/plain; charset=utf-8");
        };
        http_.Post(".*", refuse);
        http_.Put(".*", refuse);
        http_.Patch(".*", refuse);
        http_.Delete(".*", refuse);
        http_.Options(".*", refuse);
        http_.set_error_handler(httplib::Server::HandlerWithResponse(
            [this](const httplib::Request& request, httplib::Response& response) {
                return LibraryError(request, response);
            }));
        http_.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content("internal error\n", "text/plain; charset=utf-8");
        });
        http_.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
            ConnectionThread* connection = ThisConnection();
            if (connection != nullptr) connection->RequestArrived();
            response.set_header("Date", connection != nullptr ? connection->DateNow() : HttpDate(NowUtcJulianDay()));
        });
        // GET and HEAD are answered here, before the library matches the
        // paths against its routes (a regular expression each request); the
        // other methods go on to the routes, which refuse them.
        http_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            if (ConnectionThread* connection = ThisConnection()) connection->RenewBudget();
            IgnoreRangeAndEncoding(request);
            if (request.method != "GET" && request.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
            service_->Handle(request, response);
            return httplib::Server::HandlerResponse::Handled;
        });
        http_.set_logger([this](const httplib::Request&, const httplib::Response& response) {
            service_->Count(response.status);
            // Every thread holds a connection and others wait for one: this
            // one gives its thread up after its answer.
            if (threads_.AllHeldAndOthersWait())
                if (ConnectionThread* connection = ThisConnection()) connection->CloseAfterAnswer();
        });
    }

    // The answers of the library's own refusals, and of a Range it cannot read.
    httplib::Server::HandlerResponse LibraryError(const httplib::Request& request, httplib::Response& response)
    {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (response.status == 416 && (request.method == "GET" || request.method == "HEAD")) {
            // A Range the library cannot read (another unit, a reversed
            // span): it answered 416 before routing. Ranges are not served:
            // the request is answered as without one.
            IgnoreRangeAndEncoding(request);
            service_->Handle(request, response);
            return httplib::Server::HandlerResponse::Handled;
        }
        // A request the library could not read: the connection is not worth keeping.
        response.set_header("Connection", "close");
        const std::string text = response.status == 414   ? "request line too long\n"
                                 : response.status == 413 ? "request body too large\n"
                                 : response.status == 404 ? "no such path; the page at / names the paths\n"
                                                          : "bad request\n";
        response.set_content(text, "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }

    // The address resolved and bound, with a backlog for hundreds of clients.
    bool Listen()
    {
        // The library resolves the name too, but says nothing of why it failed.
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE;
        addrinfo* found = nullptr;
        if (const int failure = getaddrinfo(options_.Host.c_str(), nullptr, &hints, &found); failure != 0) {
            errors_.Write("moonkepler-tle: cannot listen on " + AddressText(options_.Host, options_.Port) + ": " +
                          gai_strerror(failure) + "\n");
            return false;
        }
        freeaddrinfo(found);
        errno = 0;
        port_ = options_.Port == 0 ? http_.bind_to_any_port(options_.Host)
                                   : (http_.bind_to_port(options_.Host, options_.Port) ? options_.Port : -1);
        if (port_ < 0 || listening_ < 0) {
            const int code = errno;
            errors_.Write("moonkepler-tle: cannot listen on " + AddressText(options_.Host, options_.Port) + ": " +
                          (code != 0 ? std::strerror(code) : "no such address") + "\n");
            return false;
        }
        // cpp-httplib listens with a backlog of 5; hundreds of clients connecting
        // at once need more (listen again on a listening socket sets it anew).
        ::listen(listening_, ListenBacklog);
        return true;
    }

    // The lines that say where it serves and with which UT1 - UTC.
    void Announce()
    {
        errors_.Write("moonkepler-tle: serving on http://" + AddressText(options_.Host, port_) + "/\n");
        if (!options_.IersPath.empty() || options_.Dut1Seconds != 0.0) {
            char ut1[64];
            std::snprintf(ut1, sizeof ut1, "UT1 - UTC %g s", options_.Dut1Seconds);
            errors_.Write("moonkepler-tle: the sets are fitted with " +
                          (options_.IersPath.empty() ? std::string(ut1) : "UT1 - UTC from " + options_.IersPath) +
                          "\n");
        }
    }

    // Answers until SIGINT or SIGTERM (ExitOk), or until the library stops
    // by itself (ExitCannotServe).
    int ServeUntilStopped()
    {
        std::thread waiter([this] { WaitAndStop(); });
        http_.listen_after_bind();
        returned_ = true;
        const bool stoppedBySignal = signalled_;  // read before the waiter is woken
        if (!stoppedBySignal) pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        if (!stoppedBySignal) {
            errors_.Write("moonkepler-tle: serving on " + AddressText(options_.Host, port_) + " stopped unasked\n");
            return tle::ExitCannotServe;
        }
        return tle::ExitOk;
    }

    // The waiting thread: the stop signal, then the stop.
    void WaitAndStop()
    {
        while (signals_.Wait() == SIGHUP) {
            // Daemons are sent SIGHUP to reopen their logs; this one writes
            // to standard error, which stays open.
            Log("SIGHUP ignored (the log is standard error; SIGTERM or SIGINT stop the server)");
        }
        signalled_ = true;
        const auto stopAt = std::chrono::steady_clock::now();
        // A signal before listen_after_bind runs finds nothing to stop yet.
        while (!returned_) {
            http_.stop();
            EndConnections(std::chrono::steady_clock::now() - stopAt < StopGrace);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The listening socket is closed now: no new connection takes a number of
    // these, and one that a finished connection left is at worst no socket
    // (ENOTSOCK). Their reading side is shut: a connection waiting for a
    // request (kept alive, or half sent) ends at once, one whose answer is
    // being made writes it and then ends; after StopGrace (grace false) every
    // one is cut. A request that has arrived but is not yet read is read and
    // answered first (its bytes wait in the socket).
    void EndConnections(bool grace)
    {
        open_.ForEach([grace](int socket) {
            int waiting = 0;
            if (grace && ioctl(socket, FIONREAD, &waiting) == 0 && waiting > 0) return;
            shutdown(socket, grace ? SHUT_RD : SHUT_RDWR);
        });
    }

    const ServeRequest& options_;
    io::TextSink& errors_;
    StopSignals signals_;  // first: blocked before any thread starts, restored last
    std::mutex logMutex_;
    std::unique_ptr<Feed> feed_;
    std::unique_ptr<Service> service_;
    OpenConnections open_;
    ConnectionThreads threads_{ServerThreads};
    httplib::Server http_;
    int listening_ = -1;
    int port_ = -1;
    std::atomic<bool> signalled_{false}, returned_{false};
};

}  // namespace

int RunServe(const ServeRequest& options, io::TextSink& errors)
{
    FeedServer server(options, errors);
    return server.Run();
}

}  // namespace feed
