// Reads one web page over HTTP or HTTPS with libcurl and hands its body on
// in chunks of exactly kChunkSize bytes (the last one may be shorter), so
// that what the reader finds does not depend on how the network split the
// page. Requests are HTTP/1.0 GETs with "Accept: text/*" and the Updater's
// own User-Agent; credentials in an address are never used; redirects are
// followed only to http and https addresses; the time and the size read are
// limited.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct HttpLimits {
    long connectSeconds = 30;
    long stallSeconds = 30;   // no byte for this long ends the request
    long totalSeconds = 120;
    std::size_t maxBodyBytes = 1u << 20;  // the page ends here for the reader
    int maxRedirects = 10;
};

class PageListener {
public:
    virtual ~PageListener() = default;
    // The final answer's headers are in (after any redirects).
    virtual void OnAnswer(long statusCode) = 0;
    // One chunk of a 200 answer's body; return false to read no further.
    virtual bool OnChunk(const char* bytes, std::size_t size) = 0;
};

class HttpPageReader {
public:
    static constexpr std::size_t kChunkSize = 32767;

    enum class Outcome {
        Read,        // answered; the page was read as far as wanted
        SendFailed,  // no answer: no connection, no name, refused, timed out
        ReadFailed,  // a 200 answer broke off while its body was read
    };

    explicit HttpPageReader(HttpLimits limits = {});
    ~HttpPageReader();
    HttpPageReader(const HttpPageReader&) = delete;
    HttpPageReader& operator=(const HttpPageReader&) = delete;

    // False when the address is not an http or https address; nothing is
    // sent then.
    bool SetAddress(const std::string& address);

    Outcome Read(PageListener& listener);

    // The description of the last failure.
    const std::string& FailureText() const { return m_failure; }

    // The address as it will be requested: credentials and fragment dropped.
    static bool UsableAddress(const std::string& address, std::string& usable);

private:
    struct Transfer;
    Outcome ReadOnce(const std::string& address, PageListener& listener, std::string& redirect, bool canRedirect);

    HttpLimits m_limits;
    std::string m_address;
    std::string m_failure;
};
