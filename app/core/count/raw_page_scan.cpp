// The last resort of a count: the file's bytes searched for page objects.
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

#include "app/core/count/count_state.h"
#include "app/core/count/processing_dlg.h"
#include "app/core/list/regular_file.h"
#include "app/core/tallyleaf_core.h"

namespace {

constexpr char kPageMarker[] = "/Type /Page ";
constexpr size_t kMarkerLength = sizeof kPageMarker - 1;
constexpr int kPositionsPerStopCheck = 250;
constexpr size_t kWindowSize = 1 << 20;

bool IsDelimiter(unsigned char c) { return c == '\r' || c == '\n' || c == ' ' || c == '<'; }

// The file read piece by piece into one buffer, so that memory stays
// bounded and a file that changes under the scan only ends it early.
class FileWindow {
public:
    FileWindow(int fd, std::uint64_t size) : m_fd(fd), m_size(size), m_buffer(kWindowSize) {}

    // Makes the bytes from pos on available (up to the buffer's size);
    // returns false when none can be read.
    bool Ensure(std::uint64_t pos, size_t wanted) {
        if (pos >= m_start && pos + wanted <= m_start + m_length) return true;
        if (pos >= m_start && m_start + m_length >= m_size && pos < m_start + m_length) return true;
        m_start = pos;
        m_length = 0;
        while (m_length < m_buffer.size() && m_start + m_length < m_size) {
            size_t room = m_buffer.size() - m_length;
            std::uint64_t left = m_size - (m_start + m_length);
            if (left < room) room = static_cast<size_t>(left);
            ssize_t got = ::pread(m_fd, m_buffer.data() + m_length, room, static_cast<off_t>(m_start + m_length));
            if (got <= 0) {
                m_size = m_start + m_length;  // shorter than it was: the scan ends here
                break;
            }
            m_length += static_cast<size_t>(got);
        }
        return m_length > 0;
    }
    std::uint64_t End() const { return m_start + m_length; }
    const unsigned char* At(std::uint64_t pos) const { return m_buffer.data() + (pos - m_start); }

private:
    int m_fd;
    std::uint64_t m_size;
    std::vector<unsigned char> m_buffer;
    std::uint64_t m_start = 0;
    size_t m_length = 0;
};

}  // namespace

int CTallyleafCore::ScanPageMarkers(const std::string& path) {
    RegularFile file(path);
    if (!file.IsOpen()) return -1;
    const std::uint64_t size = file.Size();
    try {
        FileWindow window(file.Descriptor(), size);
        int count = 0;
        int tick = 0;
        // The first byte is never examined.
        for (std::uint64_t pos = 1; pos < size;) {
            if (!window.Ensure(pos, kMarkerLength + 1)) break;
            if (++tick > kPositionsPerStopCheck) tick = 1;
            if (tick == 1) {
                if (m_pProgressDlg) m_pProgressDlg->UpdateData();
                if (CountStopRequested()) return kCountStopped;
            }
            unsigned char c = *window.At(pos);
            if (c == '/') PumpMessages();
            if (IsDelimiter(c) && window.End() >= pos + 1 + kMarkerLength &&
                std::memcmp(window.At(pos + 1), kPageMarker, kMarkerLength) == 0) {
                if (count < INT_MAX) ++count;
                pos += 6;  // on from the blank inside the marker
                continue;
            }
            ++pos;
        }
        return count;
    } catch (const std::bad_alloc&) {
        return 0;  // the file cannot be held for the scan
    }
}
