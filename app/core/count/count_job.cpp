// Encoding of count jobs and their results between the driver and its
// worker processes (both sides are this program, so the layout is ours).
#include "app/core/count/count_job.h"

#include <cstdlib>

#include "app/core/count/count_state.h"

namespace {

class Writer {
public:
    // Eight bytes, lowest first, whatever the machine's byte order: 258 is written as 2, 1 and six
    // zeros. Negative values go through unsigned and come back unchanged.
    void Int(long long v) {
        auto u = static_cast<unsigned long long>(v);
        for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    void Text(const std::string& s) {
        Int(static_cast<long long>(s.size()));
        m_bytes += s;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Reads values in the order they were written. A failed read turns m_ok false for good and yields
// zero or an empty string, so callers read everything and ask Ok() once at the end. The bytes are
// held by reference and must outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    long long Int() {
        if (m_at + 8 > m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        unsigned long long u = 0;
        for (int i = 7; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(m_bytes[m_at + static_cast<size_t>(i)]);
        m_at += 8;
        return static_cast<long long>(u);
    }
    int Small() { return static_cast<int>(Int()); }
    // A length or element count can't exceed the bytes left, since every element takes at least
    // one byte. A larger or negative one gives 0, so that a damaged count drives no huge loop. The
    // subtraction can't wrap, as m_at never passes the end.
    size_t Count() {
        long long n = Int();
        if (n < 0 || static_cast<unsigned long long>(n) > m_bytes.size() - m_at) {
            m_ok = false;
            return 0;
        }
        return static_cast<size_t>(n);
    }
    std::string Text() {
        size_t n = Count();
        if (!m_ok) return {};
        std::string s = m_bytes.substr(m_at, n);
        m_at += n;
        return s;
    }
    // Bytes left over fail too, not only missing ones.
    bool Ok() const { return m_ok && m_at == m_bytes.size(); }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

}  // namespace

CountBounds CountBounds::FromEnvironment() {
    CountBounds bounds;
    if (const char* s = std::getenv("TALLYLEAF_COUNT_PAGE_SECONDS")) {
        long v = std::strtol(s, nullptr, 10);
        // Text with no leading number parses to 0 and, like 3601, leaves the default of 30.
        if (v > 0 && v <= 3600) bounds.pageSeconds = static_cast<int>(v);
    }
    if (const char* s = std::getenv("TALLYLEAF_COUNT_MEMORY_MB")) {
        long long v = std::strtoll(s, nullptr, 10);
        // Megabytes to bytes: 512 becomes 536870912. The cap keeps the shift within 64 bits.
        if (v > 0 && v <= (1ll << 22)) bounds.memoryBytes = static_cast<unsigned long long>(v) << 20;
    }
    return bounds;
}

CountJobResult RanOutCountJobResult() {
    CountJobResult r;
    r.result = kCountCorrupt;
    r.ranOut = true;
    return r;
}

// Equal means the same encoded bytes, bounds included, so a field left out of EncodeCountJob would
// not be compared.
bool operator==(const CountJob& a, const CountJob& b) { return EncodeCountJob(a) == EncodeCountJob(b); }

std::string EncodeCountJob(const CountJob& job) {
    Writer w;
    w.Text(job.path);
    w.Int(job.countWords);
    w.Int(job.countColour);
    w.Int(job.spacesAsCharacters);
    w.Int(job.inventory);
    w.Int(job.filterPunctuation);
    w.Int(job.wordPageLimit);
    w.Int(job.colourPageLimit);
    w.Int(job.bounds.pageSeconds);
    w.Int(static_cast<long long>(job.bounds.memoryBytes));
    return w.Bytes();
}

// Reads must follow EncodeCountJob's order, as the bytes carry no field names. On false the job
// may be partly filled and must not be used.
bool DecodeCountJob(const std::string& bytes, CountJob& job) {
    Reader r(bytes);
    job.path = r.Text();
    job.countWords = r.Int() != 0;
    job.countColour = r.Int() != 0;
    job.spacesAsCharacters = r.Int() != 0;
    job.inventory = r.Int() != 0;
    job.filterPunctuation = r.Int() != 0;
    job.wordPageLimit = r.Small();
    job.colourPageLimit = r.Small();
    job.bounds.pageSeconds = r.Small();
    job.bounds.memoryBytes = static_cast<unsigned long long>(r.Int());
    return r.Ok();
}

std::string EncodeCountJobResult(const CountJobResult& result) {
    Writer w;
    w.Int(result.result);
    w.Int(result.drawablePages);
    w.Int(result.ranOut);
    w.Int(static_cast<long long>(result.pages.size()));
    for (const PageWordsRecord& p : result.pages) {
        w.Int(p.words);
        w.Int(p.characters);
        w.Int(p.textSeen);
    }
    w.Int(static_cast<long long>(result.inventory.size()));
    for (const WordsInventory::Entry& e : result.inventory) {
        w.Text(e.word);
        w.Int(e.count);
    }
    w.Int(static_cast<long long>(result.colour.size()));
    for (int answer : result.colour) w.Int(answer);
    return w.Bytes();
}

bool DecodeCountJobResult(const std::string& bytes, CountJobResult& result) {
    Reader r(bytes);
    // Cleared first, since the loops below append.
    result = CountJobResult();
    result.result = r.Small();
    result.drawablePages = r.Small();
    result.ranOut = r.Int() != 0;
    // Five pages claimed with 40 bytes left pass Count(), though they need 120: the second page's
    // last read fails, the later ones give zeros, and Ok() returns false.
    for (size_t n = r.Count(); n > 0; --n) {
        PageWordsRecord p;
        p.words = r.Small();
        p.characters = r.Small();
        p.textSeen = r.Int() != 0;
        result.pages.push_back(p);
    }
    for (size_t n = r.Count(); n > 0; --n) {
        WordsInventory::Entry e;
        e.word = r.Text();
        e.count = r.Small();
        result.inventory.push_back(std::move(e));
    }
    for (size_t n = r.Count(); n > 0; --n) result.colour.push_back(r.Small());
    return r.Ok();
}
