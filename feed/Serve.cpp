// moonkepler-tle serve: the feed over HTTP (cpp-httplib), for trackers that
// fetch their sets from a URL on a schedule.
//
//   /moon.tle /moon.2le /moon.amsat /moon.xml /moon.json /moon.csv /moon.kvn
//       one set, fitted for the window of N hours from the whole hour of now
//       (cli/Feed.h); /moon.svg its error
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
// write an answer, 5 s idle on a kept-alive connection. Only fixed paths are
// answered: nothing reaches the file system. SIGINT and SIGTERM stop it:
// answers being made are finished (for at most 10 s), connections waiting
// for a request are ended; SIGHUP is logged and ignored.
//
// This file: RunServe (listen, the stop signals, the stop). The routes are in
// feed/ServeRoutes.cpp, the page in feed/ServePage.cpp, the read bound in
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
constexpr std::size_t KeepAliveRequests = 1000;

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

}  // namespace

int RunServe(const ServeRequest& options, io::TextSink& errors)
{
    // SIGINT and SIGTERM (and SIGHUP, which is ignored) are taken by one
    // thread (sigwait), which stops the server; every other thread, started
    // below, inherits the blocked mask.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t waitedSignals = stopSignals;
    sigaddset(&waitedSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &waitedSignals, &previous);
    struct RestoreMask {
        sigset_t Mask;
        ~RestoreMask() { pthread_sigmask(SIG_SETMASK, &Mask, nullptr); }
    } restore{previous};

    struct stat folder {};
    if (!options.CacheFolder.empty() && (stat(options.CacheFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))) {
        errors.Write("moonkepler-tle: --cache-dir " + options.CacheFolder + ": not a folder\n");
        return tle::ExitBadInput;
    }
    // A file size limit ends a process that passes it (SIGXFSZ) unless the
    // signal is ignored: then the write fails (EFBIG), as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    if (std::string reason; !options.CacheFolder.empty() && !CacheFolderWritable(options.CacheFolder, reason)) {
        errors.Write("moonkepler-tle: --cache-dir " + options.CacheFolder + ": cannot write files there: " + reason +
                     "\n");
        return tle::ExitBadInput;
    }

    FeedOptions feedOptions;
    feedOptions.DefaultHours = options.SpanHours;
    feedOptions.CatalogNumber = options.CatalogNumber;
    feedOptions.Moon = options.Moon;
    feedOptions.CacheFolder = options.CacheFolder;
    feedOptions.Dut1Seconds = options.Dut1Seconds;
    feedOptions.IersPath = options.IersPath;
    std::mutex logMutex;
    feedOptions.Log = [&errors, &logMutex](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        try {
            errors.Write("moonkepler-tle: " + line + "\n");
        } catch (const std::exception&) {
            // A log that cannot be written does not stop the answers.
        }
    };
    Feed feed(feedOptions);
    Service service(options, feed);

    httplib::Server server;
    server.new_task_queue = [] { return new BudgetedPool(ServerThreads); };
    server.set_payload_max_length(MaximumBody);
    // Each read waits at most ReadTimeoutSeconds, and the whole request
    // may take RequestSeconds from its first byte (cli/ServeLimits.cpp): a
    // client trickling bytes is dropped after at most their sum.
    server.set_read_timeout(ReadTimeoutSeconds, 0);
    server.set_write_timeout(TimeoutSeconds, 0);
    server.set_keep_alive_timeout(TimeoutSeconds);
    server.set_keep_alive_max_count(KeepAliveRequests);
    server.set_tcp_nodelay(true);
    int listening = -1;
    server.set_socket_options([&listening](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = socket;
    });
    auto handle = [&service](const httplib::Request& request, httplib::Response& response) {
        service.Handle(request, response);
    };
    server.Get(".*", handle);
    auto refuse = [](const httplib::Request&, httplib::Response& response) {
        response.status = 405;
        response.set_header("Allow", "GET, HEAD");
        response.set_content("only GET and HEAD are answered\n", "text/plain; charset=utf-8");
    };
    server.Post(".*", refuse);
    server.Put(".*", refuse);
    server.Patch(".*", refuse);
    server.Delete(".*", refuse);
    server.Options(".*", refuse);
    server.set_error_handler(httplib::Server::HandlerWithResponse([&service](const httplib::Request& request,
                                                                              httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (response.status == 416 && (request.method == "GET" || request.method == "HEAD")) {
            // A Range the library cannot read (another unit, a reversed
            // span): it answered 416 before routing. Ranges are not served:
            // the request is answered as without one.
            IgnoreRangeAndEncoding(request);
            service.Handle(request, response);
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
    }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("internal error\n", "text/plain; charset=utf-8");
    });
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        RequestArrived();
        response.set_header("Date", HttpDate(NowUtcJulianDay()));
    });
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        RequestBytesLeft = RequestBudget;
        IgnoreRangeAndEncoding(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger(
        [&service](const httplib::Request&, const httplib::Response& response) { service.Count(response.status); });

    // The library resolves the name too, but says nothing of why it failed.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (const int failure = getaddrinfo(options.Host.c_str(), nullptr, &hints, &found); failure != 0) {
        errors.Write("moonkepler-tle: cannot listen on " + AddressText(options.Host, options.Port) + ": " +
                     gai_strerror(failure) + "\n");
        return tle::ExitCannotServe;
    }
    freeaddrinfo(found);
    errno = 0;
    const int port = options.Port == 0 ? server.bind_to_any_port(options.Host)
                                       : (server.bind_to_port(options.Host, options.Port) ? options.Port : -1);
    if (port < 0 || listening < 0) {
        const int code = errno;
        errors.Write("moonkepler-tle: cannot listen on " + AddressText(options.Host, options.Port) + ": " +
                     (code != 0 ? std::strerror(code) : "no such address") + "\n");
        return tle::ExitCannotServe;
    }
    // cpp-httplib listens with a backlog of 5; hundreds of clients connecting
    // at once need more (listen again on a listening socket sets it anew).
    ::listen(listening, ListenBacklog);
    errors.Write("moonkepler-tle: serving on http://" + AddressText(options.Host, port) + "/\n");
    if (!options.IersPath.empty() || options.Dut1Seconds != 0.0) {
        char ut1[64];
        std::snprintf(ut1, sizeof ut1, "UT1 - UTC %g s", options.Dut1Seconds);
        errors.Write("moonkepler-tle: the sets are fitted with " +
                     (options.IersPath.empty() ? std::string(ut1) : "UT1 - UTC from " + options.IersPath) + "\n");
    }

    std::atomic<bool> signalled{false}, returned{false};
    std::thread waiter([&] {
        int signal = 0;
        for (;;) {
            sigwait(&waitedSignals, &signal);
            if (signal != SIGHUP) break;
            // Daemons are sent SIGHUP to reopen their logs; this one writes
            // to standard error, which stays open.
            feedOptions.Log("SIGHUP ignored (the log is standard error; SIGTERM or SIGINT stop the server)");
        }
        signalled = true;
        const auto stopAt = std::chrono::steady_clock::now();
        // A signal before listen_after_bind runs finds nothing to stop yet.
        while (!returned) {
            server.stop();
            // The listening socket is closed now: no new connection takes a
            // number of these, and one that a finished connection left is
            // at worst no socket (ENOTSOCK). Their reading side is shut: a
            // connection waiting for a request (kept alive, or half sent)
            // ends at once, one whose answer is being made writes it and
            // then ends; after StopGrace every one is cut.
            // A request that has arrived but is not yet read is read and
            // answered first (its bytes wait in the socket).
            const bool grace = std::chrono::steady_clock::now() - stopAt < StopGrace;
            {
                std::lock_guard<std::mutex> lock(OpenMutex);
                for (const int socket : OpenConnections) {
                    int waiting = 0;
                    if (grace && ioctl(socket, FIONREAD, &waiting) == 0 && waiting > 0) continue;
                    shutdown(socket, grace ? SHUT_RD : SHUT_RDWR);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    server.listen_after_bind();
    returned = true;
    const bool stoppedBySignal = signalled;  // read before the waiter is woken
    if (!stoppedBySignal) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    if (!stoppedBySignal) {
        errors.Write("moonkepler-tle: serving on " + AddressText(options.Host, port) + " stopped unasked\n");
        return tle::ExitCannotServe;
    }
    return tle::ExitOk;
}

}  // namespace feed
