/*
 * Fetches a page with libcurl and follows redirects itself, so that each target passes the same
 * address check as the first address. Read loops over ReadOnce, which makes a new handle and a
 * Transfer for one request. While libcurl runs, OnHeader decides whether an answer is a redirect
 * or the final one, and OnBody gathers the body of a 200 answer into chunks for the listener.
 * ReadOnce then delivers the last short chunk and turns libcurl's result into an Outcome.
 * SetAddress has to succeed before Read is of use.
 */
#include "updater/http_page_reader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

const char kAcceptHeader[] = "Accept: text/*";
const char kAgentHeader[] = "User-Agent: Quenmark Software Updater";

// One deleter with an overload per libcurl type, so that each unique_ptr calls the matching
// release function.
struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Copies a string that libcurl allocated and releases it with curl_free; null becomes an empty
// string.
std::string TakeCurlText(char* text)
{
    std::string copy = text ? text : "";
    curl_free(text);
    return copy;
}

// The lower-case name of a header line, or "" for a line without one.
std::string HeaderName(std::string_view line)
{
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return {};
    std::string name(line.substr(0, colon));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Expects a line with a colon, which the caller has found through HeaderName. Blanks before the
// value and the line end after it are cut: "Location: /new\r\n" gives "/new".
std::string HeaderValue(std::string_view line)
{
    std::size_t start = line.find(':') + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    std::size_t end = line.size();
    while (end > start && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' '))
        --end;
    return std::string(line.substr(start, end - start));
}

// A redirect's target, relative to the address that answered, made usable.
bool ResolveAddress(const std::string& base, const std::string& location, std::string& usable)
{
    // Setting a second URL on the same handle resolves it against the first: a base path of /a/b
    // with the location c becomes /a/c.
    std::unique_ptr<CURLU, CurlFree> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK)
        return false;
    char* whole = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &whole, 0) != CURLUE_OK)
        return false;
    return HttpPageReader::UsableAddress(TakeCurlText(whole), usable);
}

}  // namespace

// What one request learns while libcurl runs it.
struct HttpPageReader::Transfer {
    Transfer(CURL* handle, const std::string& requested, PageListener& pageListener, const HttpLimits& readLimits,
             bool mayRedirect)
        : curl(handle), address(requested), listener(pageListener), limits(readLimits), canRedirect(mayRedirect)
    {
        chunk.reserve(kChunkSize);
    }

    CURL* curl;
    // The references are to objects of Read and ReadOnce, so a Transfer must not outlive the
    // request. Read changes its address only after ReadOnce has returned.
    const std::string& address;
    PageListener& listener;
    const HttpLimits& limits;
    bool canRedirect;
    long code = 0;
    bool answered = false;   // the final answer's headers are in
    std::string location;    // the answer's Location header
    std::string redirect;    // where a redirect answer sends us
    bool stopped = false;    // we ended the transfer ourselves
    bool listenerDone = false;
    std::size_t bodyBytes = 0;
    std::vector<char> chunk;

    bool Reading() const { return answered && code == 200; }

    // False once the listener wants no more.
    bool Feed(const char* data, std::size_t size)
    {
        // Fills the chunk and delivers it each time it is full. With an empty chunk, 40000 bytes
        // give one delivery of 32767 and leave 7233 waiting for more data or for the end of the
        // page.
        while (size > 0) {
            std::size_t part = std::min(size, kChunkSize - chunk.size());
            chunk.insert(chunk.end(), data, data + part);
            data += part;
            size -= part;
            if (chunk.size() == kChunkSize && !Deliver())
                return false;
        }
        return true;
    }

    bool Deliver()
    {
        bool more = listener.OnChunk(chunk.data(), chunk.size());
        // Cleared whatever the listener answered; the reserved memory stays for the next chunk.
        chunk.clear();
        listenerDone = !more;
        return more;
    }

    // libcurl calls this once per header line, without a terminating null. Returning anything but
    // the full length would abort the transfer.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& t = *static_cast<Transfer*>(user);
        std::size_t length = size * count;
        std::string_view line(data, length);
        // A status line starts a new answer, so what an earlier one left, such as an interim
        // answer's headers, must not count for it.
        if (line.substr(0, 5) == "HTTP/") {
            t.answered = false;
            t.location.clear();
            t.redirect.clear();
        } else if (HeaderName(line) == "location") {
            t.location = HeaderValue(line);
        } else if (line == "\r\n" || line == "\n") {
            // The empty line closes the headers, and only here is the answer judged as a whole.
            long code = 0;
            curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
            if (code >= 100 && code < 200)
                return length;  // an interim answer; the real one follows
            t.code = code;
            std::string next;
            // A redirect leaves answered false, so the listener hears nothing of it and OnBody
            // stops at its first body byte. Without a Location, with an unusable target or with no
            // hops left, the 3xx answer itself becomes the final one.
            if (code >= 300 && code < 400 && t.canRedirect && !t.location.empty() &&
                ResolveAddress(t.address, t.location, next)) {
                t.redirect = next;
                return length;
            }
            t.answered = true;
            t.listener.OnAnswer(code);
        }
        return length;
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& t = *static_cast<Transfer*>(user);
        std::size_t length = size * count;
        // Only a 200 answer's body is read; redirects and other answers end
        // at their headers.
        if (!t.Reading() || t.listenerDone) {
            // Returning 0 makes libcurl report a write error; this flag tells ReadOnce that the
            // stop was intended.
            t.stopped = true;
            return 0;
        }
        // The subtraction can't wrap, since bodyBytes never passes the limit. With a limit of
        // 1048576 and 1048000 bytes read, 576 of the next 1000 are taken and the transfer ends.
        std::size_t take = std::min(length, t.limits.maxBodyBytes - t.bodyBytes);
        t.bodyBytes += take;
        if (!t.Feed(data, take) || take < length || t.bodyBytes >= t.limits.maxBodyBytes) {
            t.stopped = true;
            return 0;
        }
        return length;
    }
};

HttpPageReader::HttpPageReader(HttpLimits limits) : m_limits(limits) {}

HttpPageReader::~HttpPageReader() = default;

bool HttpPageReader::UsableAddress(const std::string& address, std::string& usable)
{
    std::unique_ptr<CURLU, CurlFree> url(curl_url());
    // With no flags set, libcurl guesses no scheme, so an address without one is refused.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        return false;
    char* schemeText = nullptr;
    curl_url_get(url.get(), CURLUPART_SCHEME, &schemeText, 0);
    std::string scheme = TakeCurlText(schemeText);
    if (scheme != "http" && scheme != "https")
        return false;
    // Names and passwords in an address are never sent anywhere.
    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_OPTIONS, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
    char* whole = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &whole, 0) != CURLUE_OK)
        return false;
    usable = TakeCurlText(whole);
    return !usable.empty();
}

bool HttpPageReader::SetAddress(const std::string& address)
{
    // Cleared first, so that a refused address doesn't leave the previous one in place.
    m_address.clear();
    return UsableAddress(address, m_address);
}

HttpPageReader::Outcome HttpPageReader::Read(PageListener& listener)
{
    m_failure.clear();
    std::string address = m_address;
    // The last permitted request is made with canRedirect false, which leaves redirect empty and
    // ends the loop. With a maximum of 10 redirects, at most 11 requests are made.
    for (int hop = 0;; ++hop) {
        std::string redirect;
        Outcome outcome = ReadOnce(address, listener, redirect, hop < m_limits.maxRedirects);
        if (redirect.empty())
            return outcome;
        address = redirect;
    }
}

HttpPageReader::Outcome HttpPageReader::ReadOnce(const std::string& address, PageListener& listener,
                                                 std::string& redirect, bool canRedirect)
{
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        m_failure = curl_easy_strerror(CURLE_FAILED_INIT);
        return Outcome::SendFailed;
    }
    std::unique_ptr<curl_slist, CurlFree> headers(curl_slist_append(nullptr, kAcceptHeader));
    // Appending to a list that has entries returns the same head, so the owner stays right and
    // only null needs checking. If this fails, the request goes out without either custom header.
    if (headers && !curl_slist_append(headers.get(), kAgentHeader))
        headers.reset();
    Transfer transfer(curl.get(), address, listener, m_limits, canRedirect);
    char error[CURL_ERROR_SIZE] = "";

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, one hop at a time
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // Keeps libcurl from taking a name and password out of the user's netrc file.
    curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole host
    // process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, m_limits.connectSeconds);
    // Counts for one request; a chain of redirects may take longer altogether.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, m_limits.totalSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, m_limits.stallSeconds);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

    CURLcode result = curl_easy_perform(c);
    // Must come before the look at result: a redirect with a body was stopped in OnBody, so
    // libcurl reports an error although the target is known.
    if (!transfer.redirect.empty()) {
        redirect = transfer.redirect;
        return Outcome::Read;
    }
    // A stop of our own counts as a finished read. The rest in the chunk is delivered here only;
    // when a page breaks off, it is dropped.
    if (result == CURLE_OK || transfer.stopped) {
        if (!transfer.answered)
            listener.OnAnswer(0);  // no status to read: not a 200 answer
        else if (transfer.Reading() && !transfer.listenerDone && !transfer.chunk.empty())
            transfer.Deliver();
        return Outcome::Read;
    }
    // The buffer holds the more exact text but may be empty. The failure text is also set when a
    // broken answer other than 200 returns Read below.
    m_failure = error[0] ? error : curl_easy_strerror(result);
    if (!transfer.answered)
        return Outcome::SendFailed;
    // Only a page that was being read can break off; other answers are
    // never read.
    return transfer.Reading() ? Outcome::ReadFailed : Outcome::Read;
}
