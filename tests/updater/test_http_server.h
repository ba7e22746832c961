// A small HTTP server on 127.0.0.1 for the tests: it listens on a port of
// the system's choosing, answers each request by the script set for its
// path (404 without one) and keeps every raw request it read.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ServerStep {
    enum Kind { Write, Pause, Reset, HoldOpen } kind;
    std::string bytes;  // Write
    int milliseconds = 0;  // Pause, HoldOpen
};

// One scripted answer: the steps run in order, then the connection closes.
struct ServerScript {
    std::vector<ServerStep> steps;

    ServerScript& Write(std::string bytes) { return Add({ServerStep::Write, std::move(bytes), 0}); }
    // The bytes in many small writes with a short pause between them.
    ServerScript& Trickle(const std::string& bytes, std::size_t piece);
    ServerScript& Pause(int ms) { return Add({ServerStep::Pause, {}, ms}); }
    // Ends the connection with a TCP reset.
    ServerScript& Reset() { return Add({ServerStep::Reset, {}, 0}); }
    // Keeps the connection open without a word.
    ServerScript& HoldOpen(int ms) { return Add({ServerStep::HoldOpen, {}, ms}); }

    // A complete answer: status line, headers, body.
    static ServerScript Page(const std::string& body, int status = 200, const std::string& extraHeaders = "");
    static ServerScript Redirect(const std::string& location, int status = 302);

private:
    ServerScript& Add(ServerStep step)
    {
        steps.push_back(std::move(step));
        return *this;
    }
};

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;

    void Set(const std::string& path, ServerScript script);
    std::vector<std::string> Requests() const;
    std::vector<std::string> RequestedPaths() const;

private:
    void Serve();
    void Answer(int client);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, ServerScript> m_scripts;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_workers;
    std::thread m_thread;
};
