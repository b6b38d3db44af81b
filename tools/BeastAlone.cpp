// Boost.Beast on Boost.Asio (Debian's libboost-dev, headers only) answering
// one body: THREADS threads, each running an io_context of its own with an
// acceptor of its own on one port (SO_REUSEPORT: the kernel spreads the
// connections, where one io_context shared by the threads would serialise
// them on its reactor's lock), each connection read
// by Beast's HTTP parser (a request of at most 8 KiB of headers, no body
// kept) and answered with Beast's serializer (status line, Content-Type, Date,
// Content-Length and the body), kept alive as the request asks. It is what an event-driven feed
// would be built on; here it measures the model, it is no server. For
// scripts/measure/feed-vs-nginx --bare: beast-alone FILE CONTENT-TYPE THREADS
// prints its port (127.0.0.1) and serves until killed.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct Answer {
    std::string Body, Type;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, const Answer& answer) : stream_(std::move(socket)), answer_(answer) {}
    void Read()
    {
        parser_.emplace();
        parser_->header_limit(8192);
        parser_->body_limit(1024);
        stream_.expires_after(std::chrono::seconds(5));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code e, std::size_t) { self->Reply(e); });
    }

private:
    void Reply(beast::error_code e)
    {
        if (e) return;
        const http::request<http::empty_body>& request = parser_->get();
        response_ = {};
        response_.result(http::status::ok);
        response_.version(request.version());
        response_.set(http::field::content_type, answer_.Type);
        const std::time_t now = std::time(nullptr);
        std::tm parts{};
        gmtime_r(&now, &parts);
        char date[64];
        std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &parts);
        response_.set(http::field::date, date);
        response_.body() = answer_.Body;
        response_.keep_alive(request.keep_alive());
        response_.prepare_payload();
        http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code e, std::size_t) {
            if (!e && self->response_.keep_alive()) self->Read();
        });
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    http::response<http::string_body> response_;
    const Answer& answer_;
};

void Accept(tcp::acceptor& acceptor, const Answer& answer)
{
    acceptor.async_accept([&acceptor, &answer](beast::error_code e, tcp::socket socket) {
        if (!e) {
            socket.set_option(tcp::no_delay(true));
            std::make_shared<Session>(std::move(socket), answer)->Read();
        }
        Accept(acceptor, answer);
    });
}

int main(int, char** argv)
{
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const Answer answer{text.str(), argv[2]};
    const int threads = std::atoi(argv[3]);
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
    unsigned short port = 0;
    for (int t = 0; t < threads; ++t) {
        contexts.push_back(std::make_unique<asio::io_context>(1));
        auto acceptor = std::make_unique<tcp::acceptor>(*contexts.back());
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
        acceptor->open(endpoint.protocol());
        acceptor->set_option(asio::socket_base::reuse_address(true));
        const int yes = 1;
        setsockopt(acceptor->native_handle(), SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
        acceptor->bind(endpoint);
        acceptor->listen(1024);
        port = acceptor->local_endpoint().port();
        Accept(*acceptor, answer);
        acceptors.push_back(std::move(acceptor));
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::vector<std::thread> runners;
    for (int t = 1; t < threads; ++t) runners.emplace_back([&contexts, t] { contexts[t]->run(); });
    contexts[0]->run();
}
