#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace tools {

/// A throwaway certificate authority and a server certificate signed by it (for 127.0.0.1
/// unless told otherwise), made with the openssl command in a folder of its own. For local
/// endpoints only: the keys are generated on the spot and deleted with the folder.
struct TestCertificates {
    std::filesystem::path folder;
    std::filesystem::path caFile;
    std::filesystem::path caKeyFile;
    std::filesystem::path certFile;
    std::filesystem::path keyFile;

    /// Makes the CA and a server certificate for `serverHost` (an IPv4 address or a DNS name) in
    /// `folder` (created). On failure returns false and `error` says why.
    static bool Make(const std::filesystem::path& folder, TestCertificates& out, std::string& error,
                     const std::string& serverHost = "127.0.0.1");

    /// The same CA with another server certificate, for `serverHost`, made beside the first one:
    /// an endpoint that shows it on 127.0.0.1 has a trusted certificate for the wrong host name.
    bool MakeServerCertificate(const std::string& serverHost, TestCertificates& out, std::string& error) const;

    /// A folder holding the CA under its hash name (`openssl rehash`), as a system CA folder
    /// holds its CAs.
    bool MakeHashedCaFolder(const std::filesystem::path& caFolder, std::string& error) const;
};

/// The region endpoint of the consent flow, on https://127.0.0.1:PORT/apps/tracking/, answering
/// as told: a status, a body (by default the five fields with `message`), a delay before the
/// answer, or a redirect.
class RegionEndpoint {
public:
    struct Answer {
        int status = 200;
        /// The body; empty: a JSON object of the five fields with `message`.
        std::string body;
        std::string message;
        /// Seconds before the answer is sent.
        double delaySeconds = 0.0;
        /// A Location to redirect to (status 302) instead of answering; "self" redirects to this
        /// endpoint again, for ever.
        std::string redirect;
        /// Redirect this many times to this endpoint (counted in a "hop" query key), then answer.
        int redirects = 0;
        /// Accept connections and never send a byte (not even the TLS handshake).
        bool silent = false;
        /// Send the body one byte at a time, this many seconds apart (the headers go at once).
        double trickleSeconds = 0.0;
        /// A generated body of this many bytes ('x') in place of `body`.
        std::size_t bodyBytes = 0;
        /// False: a generated or trickled body goes chunked, without a Content-Length.
        bool contentLength = true;
    };

    RegionEndpoint();
    ~RegionEndpoint();
    RegionEndpoint(const RegionEndpoint&) = delete;
    RegionEndpoint& operator=(const RegionEndpoint&) = delete;

    /// Starts serving on 127.0.0.1 (port 0: any free port) with the given certificate.
    bool Start(const TestCertificates& certificates, Answer answer, int port, std::string& error);
    void Stop();

    int Port() const { return _port; }
    /// "127.0.0.1:PORT", the domain of the developer info.
    std::string Domain() const { return "127.0.0.1:" + std::to_string(_port); }
    /// Requests received so far.
    int RequestCount() const { return _requests.load(); }
    /// The path and query of the last request.
    std::string LastTarget() const;

    /// The default body for a message.
    static std::string BodyFor(const std::string& message);

private:
    struct Server;
    bool StartSilent(int port, std::string& error);

    std::unique_ptr<Server> _server;
    std::thread _thread;
    int _port = 0;
    std::atomic<int> _requests{0};
    /// Set while stopping: slow answers and the silent listener give up.
    std::atomic<bool> _stopping{false};
    int _silentSocket = -1;
};

} // namespace tools
