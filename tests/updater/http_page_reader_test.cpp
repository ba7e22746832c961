// The page reader against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process_group.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/updater/check_rig.h"
#include "tests/updater/test_http_server.h"
#include "updater/http_page_reader.h"

namespace {

struct RecordingListener : PageListener {
    std::vector<long> answers;
    std::vector<std::size_t> chunkSizes;
    std::string body;
    std::size_t stopAfter = 0;  // chunks; 0 reads everything
    void OnAnswer(long statusCode) override { answers.push_back(statusCode); }
    bool OnChunk(const char* bytes, std::size_t size) override
    {
        chunkSizes.push_back(size);
        body.append(bytes, size);
        return stopAfter == 0 || chunkSizes.size() < stopAfter;
    }
};

struct PageReaderTest : ::testing::Test {
    PageReaderTest() { setenv("no_proxy", "127.0.0.1", 1); }
    TestHttpServer server;
    RecordingListener listener;

    HttpPageReader::Outcome Read(const std::string& address, HttpLimits limits = QuickLimits())
    {
        HttpPageReader reader(limits);
        EXPECT_TRUE(reader.SetAddress(address)) << address;
        HttpPageReader::Outcome outcome = reader.Read(listener);
        failure = reader.FailureText();
        return outcome;
    }
    std::string failure;
};

std::string Filler(std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "Lorem ipsum dolor sit amet. ";
    text.resize(size);
    return text;
}

}  // namespace

TEST_F(PageReaderTest, SendsOnePlainGetWithTheUpdatersHeadersAndNoCredentials)
{
    server.Set("/tallyleaf/index.html?x=1", ServerScript::Page("hello"));
    std::string address = "http://someone:secret@127.0.0.1:" + std::to_string(server.Port()) +
                          "/tallyleaf/index.html?x=1#top";
    EXPECT_EQ(Read(address), HttpPageReader::Outcome::Read);
    EXPECT_EQ(listener.body, "hello");

    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests().front();
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /tallyleaf/index.html?x=1 HTTP/1.0");
    EXPECT_NE(request.find("\r\nAccept: text/*\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Quenmark Software Updater\r\n"), std::string::npos) << request;
    EXPECT_EQ(request.find("User-Agent"), request.rfind("User-Agent")) << "one User-Agent only";
    EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
    EXPECT_EQ(request.find("secret"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:"), std::string::npos) << request;
}

TEST_F(PageReaderTest, AddressesThatAreNotWebAddressesAreRefusedUnsent)
{
    HttpPageReader reader;
    for (const char* address : {"ftp://127.0.0.1/page", "file:///etc/passwd", "127.0.0.1/page", "", "http://",
                                "mailto:someone@example.com", "http://exa mple.com/"})
        EXPECT_FALSE(reader.SetAddress(address)) << address;
    EXPECT_TRUE(reader.SetAddress("https://quenmark.example/tallyleaf/index.html"));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(PageReaderTest, BodyArrivesInWholeChunksHoweverTheServerWritesIt)
{
    const std::string body = Filler(100000);
    ServerScript script;
    script.Write("HTTP/1.0 200 OK\r\n\r\n").Trickle(body, 997);
    server.Set("/page", script);
    EXPECT_EQ(Read(server.Url("/page")), HttpPageReader::Outcome::Read);
    EXPECT_EQ(listener.answers, std::vector<long>{200});
    EXPECT_EQ(listener.chunkSizes, (std::vector<std::size_t>{32767, 32767, 32767, 1699}));
    EXPECT_EQ(listener.body, body);
}

TEST_F(PageReaderTest, ReadingStopsWhenTheListenerHasEnoughOrAtTheSizeCap)
{
    server.Set("/page", ServerScript::Page(Filler(200000)));
    listener.stopAfter = 2;
    EXPECT_EQ(Read(server.Url("/page")), HttpPageReader::Outcome::Read);
    EXPECT_EQ(listener.chunkSizes.size(), 2u);

    // A page without end: the reader takes 1 MiB and treats that as its end.
    RecordingListener whole;
    ServerScript endless;
    endless.Write("HTTP/1.0 200 OK\r\n\r\n");
    for (int i = 0; i < 40; ++i)
        endless.Write(Filler(100000));
    server.Set("/endless", endless);
    HttpPageReader reader(QuickLimits());
    ASSERT_TRUE(reader.SetAddress(server.Url("/endless")));
    EXPECT_EQ(reader.Read(whole), HttpPageReader::Outcome::Read);
    EXPECT_EQ(whole.body.size(), std::size_t{1} << 20);
}

TEST_F(PageReaderTest, OtherAnswersEndAtTheirHeaders)
{
    EXPECT_EQ(Read(server.Url("/missing")), HttpPageReader::Outcome::Read);
    EXPECT_EQ(listener.answers, std::vector<long>{404});
    EXPECT_TRUE(listener.chunkSizes.empty());
}

TEST_F(PageReaderTest, RedirectsAreFollowedOnlyToWebAddressesAndAtMostTenTimes)
{
    server.Set("/page", ServerScript::Page("landed"));
    server.Set("/r1", ServerScript::Redirect("/r2", 301));
    server.Set("/r2", ServerScript::Redirect(server.Url("/page"), 302));
    EXPECT_EQ(Read(server.Url("/r1")), HttpPageReader::Outcome::Read);
    EXPECT_EQ(listener.answers, std::vector<long>{200});
    EXPECT_EQ(listener.body, "landed");

    RecordingListener toFtp;
    server.Set("/ftp", ServerScript::Redirect("ftp://127.0.0.1/page"));
    HttpPageReader reader(QuickLimits());
    ASSERT_TRUE(reader.SetAddress(server.Url("/ftp")));
    EXPECT_EQ(reader.Read(toFtp), HttpPageReader::Outcome::Read);
    EXPECT_EQ(toFtp.answers, std::vector<long>{302});

    for (int i = 0; i < 12; ++i)
        server.Set("/loop" + std::to_string(i), ServerScript::Redirect("/loop" + std::to_string(i + 1)));
    server.Set("/loop12", ServerScript::Page("too far"));
    const std::size_t before = server.Requests().size();
    RecordingListener looping;
    ASSERT_TRUE(reader.SetAddress(server.Url("/loop0")));
    EXPECT_EQ(reader.Read(looping), HttpPageReader::Outcome::Read);
    EXPECT_EQ(looping.answers, std::vector<long>{302});
    EXPECT_EQ(server.Requests().size() - before, 11u);  // the first request and ten redirects
}

TEST_F(PageReaderTest, FailuresBeforeTheAnswerAndInsideTheBodyAreTold)
{
    // Nobody listens on a port that was just given back.
    int closedPort = 0;
    {
        TestHttpServer gone;
        closedPort = gone.Port();
    }
    EXPECT_EQ(Read("http://127.0.0.1:" + std::to_string(closedPort) + "/"), HttpPageReader::Outcome::SendFailed);
    EXPECT_FALSE(failure.empty());

    // A peer that accepts and never answers.
    ServerScript silent;
    silent.HoldOpen(1600);
    server.Set("/silent", silent);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Read(server.Url("/silent")), HttpPageReader::Outcome::SendFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));

    // A page that breaks off in the middle.
    ServerScript broken;
    broken.Write("HTTP/1.0 200 OK\r\nContent-Length: 90000\r\n\r\n" + Filler(40000)).Pause(300).Reset();
    server.Set("/broken", broken);
    EXPECT_EQ(Read(server.Url("/broken")), HttpPageReader::Outcome::ReadFailed);
    EXPECT_FALSE(failure.empty());
}

// An HTTPS server whose certificate nobody vouches for is not talked to.
TEST_F(PageReaderTest, UntrustedCertificatesAreRefused)
{
    TempDir dir;
    const std::string cert = dir / "cert.pem", key = dir / "key.pem";
    ASSERT_EQ(RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                          "/CN=127.0.0.1", "-keyout", key, "-out", cert},
                         nullptr, StandardError::Drop),
              0);

    // The server says where it listens on its first line.
    const std::string said = dir / "server.out";
    ProcessGroup tls;
    ASSERT_TRUE(tls.Start({"/bin/sh", "-c",
                           "exec openssl s_server -accept 127.0.0.1:0 -cert \"$0\" -key \"$1\" -www > \"$2\" 2>&1",
                           cert, key, said}));
    std::string port;
    for (int i = 0; i < 500 && port.empty(); ++i) {
        std::ifstream out(said);
        std::string word, address;
        while (out >> word)
            if (word == "ACCEPT" && out >> address)
                port = address.substr(address.rfind(':') + 1);
        if (port.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(port.empty());

    EXPECT_EQ(Read("https://127.0.0.1:" + port + "/"), HttpPageReader::Outcome::SendFailed);
    EXPECT_NE(failure.find("certificate"), std::string::npos) << failure;
    EXPECT_TRUE(listener.answers.empty());
    EXPECT_TRUE(listener.body.empty());
    tls.End();
}
