#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace engine {

/// One HTTPS GET request on libcurl's multi interface, driven from the main loop: Send() starts
/// it, each Poll() lets libcurl do the work that is ready (it never blocks), and IsDone() says
/// when it has ended. No thread is involved.
///
/// Safety rules that hold for every request:
/// - only https URLs are sent, and a redirect to any other scheme ends the request with an error;
/// - the server's certificate and host name are verified (against the system's CAs, or the CA
///   file or folder of the options);
/// - at most `maxRedirects` redirects are followed;
/// - a body larger than `maxBodyBytes` ends the request with an error (nothing of it is kept);
/// - the whole request, redirects included, has `timeoutSeconds` of wall-clock time, counted
///   from Get(): the first Poll() at or after that moment ends it, whatever libcurl's own timers
///   say, and no Poll() waits past it;
/// - an HTTP status outside 200..299 is an error.
class HttpRequest {
public:
    struct Options {
        double timeoutSeconds = 3.0;
        /// A PEM file of trusted CAs used instead of the system's (tests, a local endpoint).
        std::string caFile;
        /// A folder of trusted CA certificates under their hash names (`openssl rehash`) used
        /// when there is no caFile; empty: the system's CA folder. A CA is read from such a folder
        /// only when a certificate names it, where a bundle of every system CA would be read whole,
        /// within one frame, at the TLS handshake.
        std::string caDirectory;
        long maxRedirects = 3;
        std::size_t maxBodyBytes = 64 * 1024;
    };

    enum class State { Running, Succeeded, Failed };

    /// Why a request failed, for callers and tests that tell the cases apart.
    enum class Failure {
        None,
        NotHttps,     ///< the URL, or a redirect, named another scheme
        Start,        ///< libcurl could not start or drive the transfer
        Connect,      ///< no connection (refused, unreachable, name not found)
        Tls,          ///< the TLS handshake or the server's certificate failed
        TimeLimit,    ///< the time limit was reached
        Redirects,    ///< more redirects than allowed
        BodyTooLarge, ///< the body is larger than allowed
        HttpStatus,   ///< an HTTP status outside 200..299
        Other,
    };

    /// Starts a GET for `url`. A URL that is not https fails at once (the request is done with
    /// an error, nothing is sent).
    static std::shared_ptr<HttpRequest> Get(const std::string& url, const Options& options);

    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    /// Lets libcurl make progress, waiting at most PollWait() for the network; reads the outcome
    /// once the transfer ended. Does nothing once the request is done.
    void Poll();

    /// How long Poll() may wait for the network (never on the first Poll()), process-wide. 0 (the default, window runs): never
    /// block the frame. Headless and offscreen runs, whose frames outrun the clock, set it to the
    /// polling interval, so that a request spans about as much game time as wall time and a replay
    /// meets the consent dialog at about the same frame each run.
    static void SetPollWait(double seconds);
    static double PollWait();

    /// Process-wide. On: a request's outcome comes at its second Poll() whatever the network's
    /// timing. The first Poll() (right after sending, often inside a creation hook) does nothing;
    /// the second waits until the request has ended (an answer, a failure or the time limit). A
    /// replayed headless or offscreen run sets it, so that its frames do not depend on how long
    /// the network took. Off (the default): Poll() follows PollWait().
    static void SetSettleAtSecondPoll(bool settle);
    static bool SettlesAtSecondPoll();

    bool IsDone() const { return _state != State::Running; }
    State GetState() const { return _state; }
    Failure GetFailure() const { return _failure; }
    /// Wall-clock seconds left before the time limit (0 once reached or once done).
    double SecondsLeft() const;
    /// Why the request failed ("timed out after 3000 ms", "HTTP status 500", ...); empty otherwise.
    const std::string& Error() const { return _error; }
    /// The final HTTP status (0 when no answer arrived).
    long Status() const { return _status; }
    /// The answer body of a succeeded request.
    const std::string& Body() const { return _body; }
    const std::string& Url() const { return _url; }

private:
    struct Curl;
    HttpRequest() = default;
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    /// One round of work: lets libcurl progress, waiting up to `waitSeconds` for the network
    /// while the transfer runs, then takes the outcome if it ended or the time limit passed.
    void Step(double waitSeconds);
    void Fail(Failure failure, std::string error);
    void Release();

    std::unique_ptr<Curl> _curl;
    std::string _url;
    Options _options;
    State _state = State::Running;
    Failure _failure = Failure::None;
    std::chrono::steady_clock::time_point _deadline;
    std::string _error;
    long _status = 0;
    std::string _body;
    bool _bodyTooLarge = false;
    bool _polled = false;
};

} // namespace engine
