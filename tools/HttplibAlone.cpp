// cpp-httplib alone, as the feed uses it (a thread per connection, 1024
// threads, a backlog of 1024, TCP_NODELAY, no count of requests per
// connection): one body for every GET, answered before routing. For
// scripts/measure/feed-vs-nginx --bare: httplib-alone FILE CONTENT-TYPE
// prints its port (127.0.0.1) and serves until killed.
#include <httplib.h>
#include <sys/socket.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

int main(int, char** argv)
{
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string body = text.str(), type = argv[2];
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(1024); };
    server.set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
    server.set_tcp_nodelay(true);
    int listening = -1;
    server.set_socket_options([&listening](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = socket;
    });
    server.set_pre_routing_handler([&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, type.c_str());
        return httplib::Server::HandlerResponse::Handled;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ::listen(listening, 1024);  // the feed's backlog (the library's is 5)
    std::printf("%d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
}
