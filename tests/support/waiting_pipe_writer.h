#pragma once
// A program at the other end of a named pipe, waiting to write into it: a
// reader that opens the pipe gets its bytes and then the end (where, with no
// writer at all, the open would wait for ever), so code that should never
// read the pipe fails a test instead of hanging it. Released when it goes
// out of scope.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

class WaitingPipeWriter {
public:
    WaitingPipeWriter(std::string fifo, std::string bytes) : m_fifo(std::move(fifo)), m_bytes(std::move(bytes)) {
        m_thread = std::thread([this] {
            const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) return;
            const ssize_t ignored = ::write(fd, m_bytes.data(), m_bytes.size());
            (void)ignored;
            ::close(fd);
        });
    }
    // A reader of our own lets the waiting open go on; it is closed only
    // once the bytes are in, so the write never meets a pipe without reader.
    ~WaitingPipeWriter() {
        const int release = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread.join();
        if (release >= 0) ::close(release);
    }
    WaitingPipeWriter(const WaitingPipeWriter&) = delete;
    WaitingPipeWriter& operator=(const WaitingPipeWriter&) = delete;

private:
    std::string m_fifo;
    std::string m_bytes;
    std::thread m_thread;
};
