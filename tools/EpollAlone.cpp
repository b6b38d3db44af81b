// An event loop answering one body: THREADS threads, each with its own
// epoll set and listening socket on one port (SO_REUSEPORT), every request
// (whatever it asks: this measures the model, it is no server) answered with
// one send of a status line, two headers and the body, made beforehand. For
// scripts/measure/feed-vs-nginx --bare: epoll-alone FILE CONTENT-TYPE THREADS
// prints its port (127.0.0.1) and serves until killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

static std::string answer;

static int Listener(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int yes = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(s, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    listen(s, 1024);
    return s;
}

static void Loop(int listener)
{
    const int ep = epoll_create1(0);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = listener;
    epoll_ctl(ep, EPOLL_CTL_ADD, listener, &e);
    std::unordered_map<int, std::string> pending;
    epoll_event events[256];
    char buffer[16384];
    for (;;) {
        const int n = epoll_wait(ep, events, 256, -1);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listener) {
                for (int c; (c = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
                    int yes = 1;
                    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                    epoll_event ce{};
                    ce.events = EPOLLIN | EPOLLRDHUP;
                    ce.data.fd = c;
                    epoll_ctl(ep, EPOLL_CTL_ADD, c, &ce);
                }
                continue;
            }
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                pending.erase(fd);
                close(fd);
                continue;
            }
            std::string& text = pending[fd];
            text.append(buffer, static_cast<std::size_t>(got));
            std::string out;
            for (std::size_t end; (end = text.find("\r\n\r\n")) != std::string::npos;) {
                out += answer;
                text.erase(0, end + 4);
            }
            if (!out.empty()) send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        }
    }
}

int main(int, char** argv)
{
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nContent-Type: " + argv[2] +
             "\r\n\r\n" + body;
    const int threads = std::atoi(argv[3]);
    // A free port: the first listener binds port 0, the others its port.
    int port = 0;
    std::vector<int> listeners;
    for (int t = 0; t < threads; ++t) {
        const int s = Listener(port);
        if (s < 0) return 1;
        if (port == 0) {
            sockaddr_in a{};
            socklen_t length = sizeof a;
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
            port = ntohs(a.sin_port);
        }
        listeners.push_back(s);
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::vector<std::thread> loops;
    for (const int s : listeners) loops.emplace_back(Loop, s);
    for (std::thread& t : loops) t.join();
}
