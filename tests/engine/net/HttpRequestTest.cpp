/*
 * Sends HTTPS requests to local endpoints and checks how each one ends. An Answer describes what
 * an endpoint sends, HttpRequest::Get starts the request, and repeated Poll calls move it on until
 * IsDone; state, failure, error text and body are read after that. The poll wait and the settling
 * mode are static settings shared by all requests, so the tests that change them set them back at
 * the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/HttpRequest.h"
#include "tests/support/LocalEndpoint.h"

namespace {

using engine::HttpRequest;
using Answer = tools::RegionEndpoint::Answer;

/// Polls every 10 ms until the request ends; returns the wall time it took.
double Finish(HttpRequest& request)
{
    // The loop has no limit of its own and relies on the request ending by itself, at the latest
    // through its timeout. It polls before it sleeps, so a request that is already over returns
    // without a delay.
    const auto start = std::chrono::steady_clock::now();
    while (true) {
        request.Poll();
        if (request.IsDone()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Options that accept the CA behind the endpoint's certificate. Without that CA file the
// connection fails with a Tls failure, as the self-signed case below shows.
HttpRequest::Options Trusting(const test::LocalEndpoint& endpoint, double timeout = 3.0)
{
    HttpRequest::Options options;
    options.caFile = endpoint.CaFile();
    options.timeoutSeconds = timeout;
    return options;
}

TEST(HttpRequestTest, GetsTheBodyOfAnAnswerFromATrustedEndpoint)
{
    test::LocalEndpoint endpoint(Answer{.body = R"({"message":"hi"})"});
    auto request = HttpRequest::Get(endpoint.Url(), Trusting(endpoint));
    Finish(*request);
    EXPECT_EQ(request->GetState(), HttpRequest::State::Succeeded) << request->Error();
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Body(), R"({"message":"hi"})");
    // The query string has to reach the endpoint along with the path.
    EXPECT_EQ(endpoint.endpoint.LastTarget(), "/apps/tracking/?nocache=1");
}

// Each row sets up one way to fail and names the failure kind plus a fragment that must appear
// somewhere in the error text.
TEST(HttpRequestTest, FailuresEndTheRequestWithAReason)
{
    using Failure = HttpRequest::Failure;
    constexpr std::size_t kTenMiB = 10 * 1024 * 1024;
    struct Case {
        const char* name;
        Answer answer;
        bool trustCa;
        Failure failure;
        const char* errorPart;
        // Rows that leave this out use the shared certificates; only the row for another host name
        // replaces them.
        const tools::TestCertificates* certificates = &test::SharedCertificates();
    };
    // The body cap is 64 KiB, so 65,537 bytes is one too many. The 10 MiB body is sent with and
    // without a Content-Length, because the cap must hold for the bytes that arrive and not just
    // for the announced size. Four redirects is one above the limit, and an endpoint that
    // redirects to itself runs into that same limit. A redirect away from https has its own
    // failure kind.
    const Case cases[] = {
        {"http error status", Answer{.status = 500}, true, Failure::HttpStatus, "HTTP status 500"},
        {"not found", Answer{.status = 404}, true, Failure::HttpStatus, "HTTP status 404"},
        {"self-signed without the CA file", Answer{}, false, Failure::Tls, "certificate"},
        {"certificate for another host name", Answer{}, true, Failure::Tls, "subject name",
         &test::OtherHostCertificates()},
        {"body over the cap", Answer{.body = std::string(64 * 1024 + 1, 'x')}, true, Failure::BodyTooLarge, "larger"},
        {"10 MiB with a Content-Length", Answer{.bodyBytes = kTenMiB}, true, Failure::BodyTooLarge, "larger"},
        {"10 MiB without a Content-Length", Answer{.bodyBytes = kTenMiB, .contentLength = false}, true,
         Failure::BodyTooLarge, "larger"},
        {"redirect to http", Answer{.redirect = "http://127.0.0.1:9/apps/tracking/"}, true, Failure::NotHttps, "https"},
        {"redirect to file:", Answer{.redirect = "file:///etc/passwd"}, true, Failure::NotHttps, "https"},
        {"four redirects", Answer{.redirects = 4}, true, Failure::Redirects, "redirect"},
        {"redirects for ever", Answer{.redirect = "self"}, true, Failure::Redirects, "redirect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LocalEndpoint endpoint(c.answer, *c.certificates);
        HttpRequest::Options options = c.trustCa ? Trusting(endpoint) : HttpRequest::Options{};
        auto request = HttpRequest::Get(endpoint.Url(), options);
        Finish(*request);
        EXPECT_EQ(request->GetState(), HttpRequest::State::Failed);
        EXPECT_EQ(request->GetFailure(), c.failure) << request->Error();
        EXPECT_NE(request->Error().find(c.errorPart), std::string::npos) << request->Error();
        // This holds for the oversized bodies too: whatever arrived before the cap was reached is
        // not handed out.
        EXPECT_TRUE(request->Body().empty());
    }
}

// The system's CAs are read from their hashed folder, one by one as a certificate names them.
TEST(HttpRequestTest, ACaFolderVerifiesTheEndpointItHoldsTheCaOf)
{
    test::LocalEndpoint endpoint(Answer{.body = "{}"});
    const auto folder = test::SharedCertificates().folder / "hashed-ca";
    std::string error;
    ASSERT_TRUE(test::SharedCertificates().MakeHashedCaFolder(folder, error)) << error;
    HttpRequest::Options options;
    // Only the folder is set and caFile keeps its default, so the CA has to be found through the
    // folder.
    options.caDirectory = folder.string();
    auto trusted = HttpRequest::Get(endpoint.Url(), options);
    Finish(*trusted);
    EXPECT_EQ(trusted->GetState(), HttpRequest::State::Succeeded) << trusted->Error();

    // The control: the same endpoint with an empty folder must fail, which shows that the success
    // above came from the folder's contents.
    const auto empty = test::SharedCertificates().folder / "empty-ca";
    std::filesystem::create_directories(empty);
    options.caDirectory = empty.string();
    auto untrusted = HttpRequest::Get(endpoint.Url(), options);
    Finish(*untrusted);
    EXPECT_EQ(untrusted->GetFailure(), HttpRequest::Failure::Tls) << untrusted->Error();
}

// Nothing listens on the closed port, so the failure is Connect and not the time limit.
TEST(HttpRequestTest, ARefusedConnectionFails)
{
    test::ClosedPort closed;
    auto request = HttpRequest::Get("https://" + closed.Domain() + "/apps/tracking/", {});
    Finish(*request);
    EXPECT_EQ(request->GetFailure(), HttpRequest::Failure::Connect) << request->Error();
}

// Three redirects and the final answer make four requests. Together with the four-redirect case
// above, this pins the limit at exactly three.
TEST(HttpRequestTest, ThreeRedirectsAreFollowed)
{
    test::LocalEndpoint endpoint(Answer{.body = "{}", .redirects = 3});
    auto request = HttpRequest::Get(endpoint.Url(), Trusting(endpoint));
    Finish(*request);
    EXPECT_EQ(request->GetState(), HttpRequest::State::Succeeded) << request->Error();
    EXPECT_EQ(endpoint.endpoint.RequestCount(), 4);
    EXPECT_EQ(endpoint.endpoint.LastTarget(), "/apps/tracking/?hop=3");
}

// 65,536 bytes is still accepted; the failure table covers the size one byte above it.
TEST(HttpRequestTest, ABodyExactlyAtTheCapIsRead)
{
    test::LocalEndpoint endpoint(Answer{.body = std::string(64 * 1024, 'x')});
    auto request = HttpRequest::Get(endpoint.Url(), Trusting(endpoint));
    Finish(*request);
    EXPECT_EQ(request->GetState(), HttpRequest::State::Succeeded) << request->Error();
    EXPECT_EQ(request->Body().size(), 64u * 1024u);
}

// The options given for the first endpoint also apply to the one it redirects to, so a single CA
// file has to verify both.
TEST(HttpRequestTest, AFollowedRedirectToHttpsIsAllowed)
{
    test::LocalEndpoint target(Answer{.body = "{}"});
    test::LocalEndpoint endpoint(Answer{.redirect = target.Url()});
    auto request = HttpRequest::Get(endpoint.Url(), Trusting(endpoint));
    Finish(*request);
    EXPECT_EQ(request->GetState(), HttpRequest::State::Succeeded) << request->Error();
    EXPECT_EQ(request->Body(), "{}");
}

// Endpoints that hold the request open: each ends by the time limit, checked as rarely as the
// consent flow checks, and no check waits past the limit.
TEST(HttpRequestTest, RequestsThatNeverEndStopAtTheTimeLimit)
{
    struct Case {
        const char* name;
        Answer answer;
    };
    // The trickling rows keep sending data, so the limit has to count total time and not silence:
    // the six letters of the message alone need about 3 s at half a second a byte, against a limit
    // of 0.5 s.
    const Case cases[] = {
        {"answer after the limit", Answer{.delaySeconds = 2.0}},
        {"never answers", Answer{.silent = true}},
        {"one byte every half second", Answer{.message = "Agree?", .trickleSeconds = 0.5}},
        {"one byte every half second, no Content-Length",
         Answer{.message = "Agree?", .trickleSeconds = 0.5, .contentLength = false}},
    };
    // The wait is shared by all requests, so the old value is kept here and put back after the
    // loops.
    const double previousWait = HttpRequest::PollWait();
    // With a wait of 0.4 s and a limit of 0.5 s, a first check that waits in full leaves only
    // about 0.1 s for the next one. A second full wait would end near 0.8 s.
    for (const double pollWait : {0.0, 0.4}) {
        HttpRequest::SetPollWait(pollWait);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", poll wait " + std::to_string(pollWait));
            test::LocalEndpoint endpoint(c.answer);
            auto request = HttpRequest::Get(endpoint.Url(), Trusting(endpoint, 0.5));
            request->Poll();
            while (!request->IsDone()) {
                request->Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            EXPECT_EQ(request->GetFailure(), HttpRequest::Failure::TimeLimit) << request->Error();
            // The text gives the configured limit, 0.5 s as 500 ms, and not the time measured, so
            // it is the same whichever check notices the timeout.
            EXPECT_EQ(request->Error(), "timed out after 500 ms");
            // Checked for exactly 0: the time left does not go negative once the limit has passed.
            EXPECT_EQ(request->SecondsLeft(), 0.0);
        }
    }
    HttpRequest::SetPollWait(previousWait);
}

// Settled requests (replayed runs): nothing at the first check, however fast the network was,
// and the outcome at the second, however slow: an answer, a failure, or the time limit.
TEST(HttpRequestTest, ASettledRequestEndsAtItsSecondCheck)
{
    test::ClosedPort closed;
    test::LocalEndpoint answering(Answer{.body = "{}"});
    test::LocalEndpoint late(Answer{.body = "{}", .delaySeconds = 0.3});
    test::LocalEndpoint silent(Answer{.silent = true});
    const struct {
        const char* name;
        std::string url;
        HttpRequest::State state;
        HttpRequest::Failure failure;
    } cases[] = {
        {"refused", "https://" + closed.Domain() + "/apps/tracking/", HttpRequest::State::Failed, HttpRequest::Failure::Connect},
        {"answers at once", answering.Url(), HttpRequest::State::Succeeded, HttpRequest::Failure::None},
        {"answers after 0.3 s", late.Url(), HttpRequest::State::Succeeded, HttpRequest::Failure::None},
        {"never answers", silent.Url(), HttpRequest::State::Failed, HttpRequest::Failure::TimeLimit},
    };
    // A static switch that affects every request, so it is turned off again once the cases are
    // done.
    HttpRequest::SetSettleAtSecondPoll(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One set of options serves all rows. The limit of 0.6 s leaves room for the answer that
        // takes 0.3 s and still bounds the endpoint that stays silent.
        auto request = HttpRequest::Get(c.url, Trusting(answering, 0.6));
        request->Poll();
        // Long enough for a refusal or a quick answer to have arrived.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Even the refused connection must not show yet, otherwise the frame in which an outcome
        // appears would depend on the speed of the network.
        EXPECT_FALSE(request->IsDone());
        // Only about 0.1 s has passed, so for the late answer this check has to wait until it
        // arrives, and for the silent endpoint until the 0.6 s are used up.
        request->Poll();
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetState(), c.state) << request->Error();
        EXPECT_EQ(request->GetFailure(), c.failure) << request->Error();
    }
    HttpRequest::SetSettleAtSecondPoll(false);
}

// These are refused inside Get: the request is done before any Poll. The last two have no host,
// and the empty text has no scheme either.
TEST(HttpRequestTest, OnlyHttpsUrlsAreSent)
{
    for (const char* url : {"http://127.0.0.1:9/", "ftp://127.0.0.1/", "file:///etc/passwd", "", "https://"}) {
        SCOPED_TRACE(url);
        auto request = HttpRequest::Get(url, {});
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetState(), HttpRequest::State::Failed);
    }
}

} // namespace
