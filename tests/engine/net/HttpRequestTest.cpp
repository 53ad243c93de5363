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
    EXPECT_EQ(endpoint.endpoint.LastTarget(), "/apps/tracking/?nocache=1");
}

TEST(HttpRequestTest, FailuresEndTheRequestWithAReason)
{
    struct Case {
        const char* name;
        Answer answer;
        bool trustCa;
        const char* errorPart;
    };
    const Case cases[] = {
        {"http error status", Answer{.status = 500}, true, "HTTP status 500"},
        {"not found", Answer{.status = 404}, true, "HTTP status 404"},
        {"self-signed without the CA file", Answer{}, false, "certificate"},
        {"body over the cap", Answer{.body = std::string(64 * 1024 + 1, 'x')}, true, "larger"},
        {"redirect to http", Answer{.redirect = "http://127.0.0.1:9/apps/tracking/"}, true, "https"},
        {"redirects for ever", Answer{.redirect = "self"}, true, "redirect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LocalEndpoint endpoint(c.answer);
        HttpRequest::Options options = c.trustCa ? Trusting(endpoint) : HttpRequest::Options{};
        auto request = HttpRequest::Get(endpoint.Url(), options);
        Finish(*request);
        EXPECT_EQ(request->GetState(), HttpRequest::State::Failed);
        EXPECT_NE(request->Error().find(c.errorPart), std::string::npos) << request->Error();
        EXPECT_TRUE(request->Body().empty());
    }
}

TEST(HttpRequestTest, ABodyExactlyAtTheCapIsRead)
{
    test::LocalEndpoint endpoint(Answer{.body = std::string(64 * 1024, 'x')});
    auto request = HttpRequest::Get(endpoint.Url(), Trusting(endpoint));
    Finish(*request);
    EXPECT_EQ(request->GetState(), HttpRequest::State::Succeeded) << request->Error();
    EXPECT_EQ(request->Body().size(), 64u * 1024u);
}

TEST(HttpRequestTest, AFollowedRedirectToHttpsIsAllowed)
{
    test::LocalEndpoint target(Answer{.body = "{}"});
    test::LocalEndpoint endpoint(Answer{.redirect = target.Url()});
    auto request = HttpRequest::Get(endpoint.Url(), Trusting(endpoint));
    Finish(*request);
    EXPECT_EQ(request->GetState(), HttpRequest::State::Succeeded) << request->Error();
    EXPECT_EQ(request->Body(), "{}");
}

TEST(HttpRequestTest, AStalledAnswerEndsAtTheTimeLimit)
{
    test::LocalEndpoint endpoint(Answer{.delaySeconds = 2.0});
    auto request = HttpRequest::Get(endpoint.Url(), Trusting(endpoint, 0.5));
    const double took = Finish(*request);
    EXPECT_EQ(request->GetState(), HttpRequest::State::Failed);
    EXPECT_NE(request->Error().find("timed out"), std::string::npos) << request->Error();
    EXPECT_LT(took, 1.9);
}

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
