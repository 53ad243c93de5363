#include "tools/region_endpoint/RegionEndpoint.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace tools {
namespace {

/// Runs a program with an argument vector (no shell) and waits for it; true on exit status 0.
bool Run(std::vector<std::string> argv)
{
    // The pointers refer to the strings in argv, which is this function's own copy and stays
    // unchanged until the child has been started.
    std::vector<char*> args;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Searches PATH, so a bare "openssl" is enough. The result is itself the error number, not -1
    // with errno.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

namespace {

/// The subjectAltName of a server certificate: an IP entry for a dotted IPv4 address, else DNS.
std::string SubjectAltName(const std::string& host)
{
    const bool isIp = !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
    return (isIp ? "IP:" : "DNS:") + host;
}

/// A file-name-safe form of a host name.
std::string FileStem(const std::string& host)
{
    std::string stem;
    for (char c : host) {
        // The cast is needed because isalnum is undefined for negative char values. "a:1" becomes
        // "a_1".
        stem += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
    }
    return stem;
}

// With -nodes the key is written unencrypted, so openssl never stops to ask for a passphrase.
const std::vector<std::string> kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

/// A server key and certificate for `host`, signed by the CA of `ca`.
bool MakeServer(const TestCertificates& ca, const std::string& host, const std::filesystem::path& certFile,
                const std::filesystem::path& keyFile, std::string& error)
{
    // The helper files take the certificate's stem, so "server.pem" uses "server.csr" and
    // "server.ext", and certificates for other hosts in the same folder don't overwrite them.
    const std::string stem = certFile.stem().string();
    const std::string csr = (ca.folder / (stem + ".csr")).string();
    const std::string ext = (ca.folder / (stem + ".ext")).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // openssl reads it.
    std::ofstream(ext) << "subjectAltName=" << SubjectAltName(host) << "\nbasicConstraints=CA:FALSE\n";
    std::vector<std::string> request = {"openssl", "req"};
    request.insert(request.end(), kEcKey.begin(), kEcKey.end());
    request.insert(request.end(), {"-keyout", keyFile.string(), "-out", csr, "-subj", "/CN=" + host});
    const std::vector<std::string> sign = {"openssl", "x509", "-req", "-in", csr, "-CA", ca.caFile.string(),
                                           "-CAkey", ca.caKeyFile.string(), "-CAcreateserial", "-out",
                                           certFile.string(), "-days", "2", "-extfile", ext};
    // Signing reads the request file that the first command writes, so it runs only if that
    // succeeded.
    if (!Run(request) || !Run(sign)) {
        error = "openssl could not make a server certificate for " + host + " in " + ca.folder.string();
        return false;
    }
    return true;
}

/// Sleeps `seconds` in short steps; false when the endpoint began to stop meanwhile.
bool Pause(double seconds, const std::atomic<bool>& stopping)
{
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    while (std::chrono::steady_clock::now() < until) {
        if (stopping.load()) {
            return false;
        }
        const std::chrono::steady_clock::duration left = until - std::chrono::steady_clock::now();
        // Short steps bound how late a stop is noticed. A pause of 0.05 s sleeps about 20, 20 and
        // 10 ms; the minimum keeps the last step from overshooting.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(20), left));
    }
    return !stopping.load();
}

} // namespace

bool TestCertificates::Make(const std::filesystem::path& folder, TestCertificates& out, std::string& error,
                            const std::string& serverHost)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The paths are filled in before anything is made, so after a failure they can name files that
    // do not exist.
    out.folder = folder;
    out.caFile = folder / "ca.pem";
    out.caKeyFile = folder / "ca.key";
    out.certFile = folder / "server.pem";
    out.keyFile = folder / "server.key";
    std::vector<std::string> ca = {"openssl", "req", "-x509"};
    ca.insert(ca.end(), kEcKey.begin(), kEcKey.end());
    ca.insert(ca.end(), {"-keyout", out.caKeyFile.string(), "-out", out.caFile.string(), "-days", "2", "-subj",
                         "/CN=Pelorin Test CA"});
    if (!Run(ca)) {
        error = "openssl could not make the test CA in " + folder.string();
        return false;
    }
    return MakeServer(out, serverHost, out.certFile, out.keyFile, error);
}

bool TestCertificates::MakeServerCertificate(const std::string& serverHost, TestCertificates& out,
                                             std::string& error) const
{
    // The copy keeps the folder and the CA, and only the server files are replaced. Make must have
    // succeeded before, because its CA key signs here.
    out = *this;
    out.certFile = folder / ("server-" + FileStem(serverHost) + ".pem");
    out.keyFile = folder / ("server-" + FileStem(serverHost) + ".key");
    return MakeServer(*this, serverHost, out.certFile, out.keyFile, error);
}

bool TestCertificates::MakeHashedCaFolder(const std::filesystem::path& caFolder, std::string& error) const
{
    std::error_code ec;
    std::filesystem::create_directories(caFolder, ec);
    std::filesystem::copy_file(caFile, caFolder / "pelorin-test-ca.pem", std::filesystem::copy_options::overwrite_existing, ec);
    // OpenSSL looks up a CA in a folder by a hash of its subject name; rehash makes the links with
    // those names.
    if (ec || !Run({"openssl", "rehash", caFolder.string()})) {
        error = "openssl could not make a hashed CA folder in " + caFolder.string();
        return false;
    }
    return true;
}

// Handlers run on httplib's worker threads while a test reads the last target, so lastTarget is
// touched only under the mutex.
struct RegionEndpoint::Server {
    explicit Server(const TestCertificates& certificates)
        : https(certificates.certFile.c_str(), certificates.keyFile.c_str())
    {
    }
    httplib::SSLServer https;
    std::mutex mutex;
    std::string lastTarget;
};

// Defined here, where Server is a complete type, as the owning pointer needs in order to destroy
// it.
RegionEndpoint::RegionEndpoint() = default;

RegionEndpoint::~RegionEndpoint() { Stop(); }

// Building the body through the JSON library escapes quotes and other special characters in the
// message.
std::string RegionEndpoint::BodyFor(const std::string& message)
{
    return nlohmann::json{{"country_code", "FR"},
                          {"state_name", "Ile-de-France"},
                          {"city_name", "Paris"},
                          {"postal_code", "75001"},
                          {"message", message}}
        .dump();
}

bool RegionEndpoint::Start(const TestCertificates& certificates, Answer answer, int port, std::string& error)
{
    // An earlier run is ended first, so Start can be called again. The flag is cleared only
    // afterwards, because Stop sets it.
    Stop();
    _stopping = false;
    // A client that gives up mid-answer closes the connection under a write: that must end the
    // write with an error, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (answer.silent) {
        return StartSilent(port, error);
    }
    _server = std::make_unique<Server>(certificates);
    if (!_server->https.is_valid()) {
        error = "the endpoint could not load its certificate";
        _server.reset();
        return false;
    }
    // Body writers run after the handler has returned, so they share ownership of the text instead
    // of referring to a local.
    const auto body = std::make_shared<const std::string>(answer.body.empty() ? BodyFor(answer.message) : answer.body);
    // The handler and the thread use this plain pointer; it stays valid because Stop joins the
    // thread before it destroys the server.
    Server* server = _server.get();
    server->https.Get(".*", [this, server, answer, body](const httplib::Request& request, httplib::Response& response) {
        ++_requests;
        {
            std::lock_guard lock(server->mutex);
            server->lastTarget = request.target;
        }
        if (answer.delaySeconds > 0.0 && !Pause(answer.delaySeconds, _stopping)) {
            return;
        }
        // The port is read per request, since it is not yet known when the handler is registered.
        const std::string self = "https://127.0.0.1:" + std::to_string(_port);
        if (!answer.redirect.empty()) {
            response.status = 302;
            // "self" sends the client back to the very same target, so the redirects go on until
            // the client gives up.
            response.set_header("Location", answer.redirect == "self" ? self + request.target : answer.redirect);
            return;
        }
        // The count travels in the query. With redirects = 2, a request without hop is sent to
        // hop=1, that one to hop=2, and the third request gets the answer. The rest of the query
        // is dropped on the way.
        const int hop = request.has_param("hop") ? std::atoi(request.get_param_value("hop").c_str()) : 0;
        if (hop < answer.redirects) {
            response.status = 302;
            response.set_header("Location", self + request.path + "?hop=" + std::to_string(hop + 1));
            return;
        }
        response.status = answer.status;
        const std::atomic<bool>* stopping = &_stopping;
        // Checked before the trickle, so a body size wins when both are set.
        if (answer.bodyBytes > 0) {
            // A large body, written 64 KiB at a time.
            const std::size_t total = answer.bodyBytes;
            auto chunk = std::make_shared<const std::string>(64 * 1024, 'x');
            auto write = [total, chunk, stopping](std::size_t offset, httplib::DataSink& sink) {
                if (stopping->load()) {
                    return false;
                }
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                // The last piece is cut to fit: a total of 100000 goes out as 65536 and then 34464
                // bytes.
                return sink.write(chunk->data(), std::min(chunk->size(), total - offset));
            };
            // With a length, the client knows the size in advance. Without one, the writer has to
            // mark the end itself through sink.done().
            if (answer.contentLength) {
                response.set_content_provider(total, "application/json",
                                              [write](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                                  return write(offset, sink);
                                              });
            } else {
                response.set_content_provider("application/json", write);
            }
            return;
        }
        if (answer.trickleSeconds > 0.0) {
            // One byte, then a pause, until the body is out.
            const double pause = answer.trickleSeconds;
            auto write = [body, pause, stopping](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                // The first byte goes out at once and each later one waits, so a 4-byte body with
                // a pause of 0.5 s takes about 1.5 s.
                if (offset > 0 && !Pause(pause, *stopping)) {
                    return false;
                }
                return sink.write(body->data() + offset, 1);
            };
            if (answer.contentLength) {
                response.set_content_provider(body->size(), "application/json",
                                              [write](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                                  return write(offset, sink);
                                              });
            } else {
                response.set_content_provider("application/json", write);
            }
            return;
        }
        response.set_content(*body, "application/json");
    });
    // Port 0 lets the system choose a free one. A failed bind gives -1 on either path, which the
    // check below catches.
    _port = port == 0 ? server->https.bind_to_any_port("127.0.0.1") : (server->https.bind_to_port("127.0.0.1", port) ? port : -1);
    if (_port <= 0) {
        error = "the endpoint could not listen on 127.0.0.1";
        _server.reset();
        _port = 0;
        return false;
    }
    // listen_after_bind blocks until the server is stopped, hence the thread.
    _thread = std::thread([server] { server->https.listen_after_bind(); });
    // Waits up to about a second (200 times 5 ms) for the server to run, because httplib's stop()
    // acts only on a running server.
    for (int i = 0; i < 200 && !server->https.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool RegionEndpoint::StartSilent(int port, std::string& error)
{
    _silentSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Lets a fixed port be bound again while connections of an earlier run are still in TIME_WAIT.
    const int reuse = 1;
    socklen_t length = sizeof(address);
    if (_silentSocket < 0 || ::setsockopt(_silentSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0 ||
        ::bind(_silentSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(_silentSocket, 16) != 0 ||
        ::getsockname(_silentSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = "the silent endpoint could not listen on 127.0.0.1";
        if (_silentSocket >= 0) {
            ::close(_silentSocket);
        }
        _silentSocket = -1;
        return false;
    }
    // getsockname has filled in the real port, which matters when 0 was asked for.
    _port = ntohs(address.sin_port);
    const int listener = _silentSocket;
    // Accepts every connection and holds it open, saying nothing, until the endpoint stops.
    _thread = std::thread([this, listener] {
        std::vector<int> held;
        while (!_stopping.load()) {
            pollfd ready{listener, POLLIN, 0};
            // The 20 ms timeout lets the loop see the stop flag even when no client connects.
            if (::poll(&ready, 1, 20) > 0) {
                const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    // Closing the connection would be an answer of a kind, so it stays open. No
                    // request is ever read, so the accepted connection is what gets counted.
                    held.push_back(connection);
                    ++_requests;
                }
            }
        }
        for (int connection : held) {
            ::close(connection);
        }
    });
    return true;
}

void RegionEndpoint::Stop()
{
    // The order matters: the flag ends pauses and the silent loop, stop() ends listening, and only
    // after the join are the socket and the server released, since the thread uses them. Each step
    // checks its own state, so a second call does nothing harmful.
    _stopping = true;
    if (_server) {
        _server->https.stop();
    }
    if (_thread.joinable()) {
        _thread.join();
    }
    if (_silentSocket >= 0) {
        ::close(_silentSocket);
        _silentSocket = -1;
    }
    _server.reset();
}

std::string RegionEndpoint::LastTarget() const
{
    // Empty in silent mode and after Stop, as there is no server then.
    if (!_server) {
        return {};
    }
    std::lock_guard lock(_server->mutex);
    // The returned copy is made while the lock is still held.
    return _server->lastTarget;
}

} // namespace tools
