#include "tests/updater/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

void SendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

std::string PathOf(const std::string& request)
{
    std::size_t start = request.find(' ');
    if (start == std::string::npos)
        return {};
    std::size_t end = request.find(' ', start + 1);
    return request.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

}  // namespace

ServerScript& ServerScript::Trickle(const std::string& bytes, std::size_t piece)
{
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        Write(bytes.substr(at, piece));
        Pause(1);
    }
    return *this;
}

ServerScript ServerScript::Page(const std::string& body, int status, const std::string& extraHeaders)
{
    ServerScript script;
    script.Write("HTTP/1.0 " + std::to_string(status) + " Answer\r\nContent-Type: text/html\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body);
    return script;
}

ServerScript ServerScript::Redirect(const std::string& location, int status)
{
    return Page("moved", status, "Location: " + location + "\r\n");
}

TestHttpServer::TestHttpServer()
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 16);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer()
{
    m_stop = true;
    m_thread.join();
    for (std::thread& worker : m_workers)
        worker.join();
    close(m_listener);
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void TestHttpServer::Set(const std::string& path, ServerScript script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts[path] = std::move(script);
}

std::vector<std::string> TestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> TestHttpServer::RequestedPaths() const
{
    std::vector<std::string> paths;
    for (const std::string& request : Requests())
        paths.push_back(PathOf(request));
    return paths;
}

void TestHttpServer::Serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0)
            continue;
        int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        m_workers.emplace_back([this, client] { Answer(client); });
    }
}

void TestHttpServer::Answer(int client)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd waiting{client, POLLIN, 0};
        if (poll(&waiting, 1, 2000) <= 0)
            break;
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    ServerScript script = ServerScript::Page("not here", 404);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        auto it = m_scripts.find(PathOf(request));
        if (it != m_scripts.end())
            script = it->second;
    }
    for (const ServerStep& step : script.steps) {
        switch (step.kind) {
        case ServerStep::Write:
            SendAll(client, step.bytes);
            break;
        case ServerStep::Pause:
        case ServerStep::HoldOpen:
            std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds));
            break;
        case ServerStep::Reset: {
            linger hard{1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            close(client);
            return;
        }
        }
    }
    shutdown(client, SHUT_WR);
    // Let the reader take the rest before the socket goes.
    pollfd waiting{client, POLLIN, 0};
    poll(&waiting, 1, 200);
    close(client);
}
