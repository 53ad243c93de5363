#include "tools/region_endpoint/RegionEndpoint.h"

#include <chrono>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace tools {
namespace {

/// Runs a program with an argument vector (no shell) and waits for it; true on exit status 0.
bool Run(std::vector<std::string> argv)
{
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
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool TestCertificates::Make(const std::filesystem::path& folder, TestCertificates& out, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    out.folder = folder;
    out.caFile = folder / "ca.pem";
    out.certFile = folder / "server.pem";
    out.keyFile = folder / "server.key";
    const std::string caKey = (folder / "ca.key").string();
    const std::string csr = (folder / "server.csr").string();
    const std::string ext = (folder / "server.ext").string();
    std::ofstream(ext) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    const std::vector<std::string> ec256 = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    std::vector<std::string> ca = {"openssl", "req", "-x509"};
    ca.insert(ca.end(), ec256.begin(), ec256.end());
    ca.insert(ca.end(), {"-keyout", caKey, "-out", out.caFile.string(), "-days", "2", "-subj", "/CN=Pelorin Test CA"});
    std::vector<std::string> request = {"openssl", "req"};
    request.insert(request.end(), ec256.begin(), ec256.end());
    request.insert(request.end(), {"-keyout", out.keyFile.string(), "-out", csr, "-subj", "/CN=127.0.0.1"});
    const std::vector<std::string> sign = {"openssl", "x509", "-req", "-in", csr, "-CA", out.caFile.string(),
                                           "-CAkey", caKey, "-CAcreateserial", "-out", out.certFile.string(),
                                           "-days", "2", "-extfile", ext};
    if (!Run(ca) || !Run(request) || !Run(sign)) {
        error = "openssl could not make the test certificates in " + folder.string();
        return false;
    }
    return true;
}

struct RegionEndpoint::Server {
    explicit Server(const TestCertificates& certificates)
        : https(certificates.certFile.c_str(), certificates.keyFile.c_str())
    {
    }
    httplib::SSLServer https;
    std::mutex mutex;
    std::string lastTarget;
};

RegionEndpoint::RegionEndpoint() = default;

RegionEndpoint::~RegionEndpoint() { Stop(); }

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
    Stop();
    _server = std::make_unique<Server>(certificates);
    if (!_server->https.is_valid()) {
        error = "the endpoint could not load its certificate";
        _server.reset();
        return false;
    }
    const std::string body = answer.body.empty() ? BodyFor(answer.message) : answer.body;
    Server* server = _server.get();
    server->https.Get(".*", [this, server, answer, body](const httplib::Request& request, httplib::Response& response) {
        ++_requests;
        {
            std::lock_guard lock(server->mutex);
            server->lastTarget = request.target;
        }
        if (answer.delaySeconds > 0.0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(answer.delaySeconds));
        }
        if (!answer.redirect.empty()) {
            response.status = 302;
            response.set_header("Location", answer.redirect == "self"
                                                 ? "https://127.0.0.1:" + std::to_string(_port) + request.target
                                                 : answer.redirect);
            return;
        }
        response.status = answer.status;
        response.set_content(body, "application/json");
    });
    _port = port == 0 ? server->https.bind_to_any_port("127.0.0.1") : (server->https.bind_to_port("127.0.0.1", port) ? port : -1);
    if (_port <= 0) {
        error = "the endpoint could not listen on 127.0.0.1";
        _server.reset();
        _port = 0;
        return false;
    }
    _thread = std::thread([server] { server->https.listen_after_bind(); });
    for (int i = 0; i < 200 && !server->https.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void RegionEndpoint::Stop()
{
    if (_server) {
        _server->https.stop();
    }
    if (_thread.joinable()) {
        _thread.join();
    }
    _server.reset();
}

std::string RegionEndpoint::LastTarget() const
{
    if (!_server) {
        return {};
    }
    std::lock_guard lock(_server->mutex);
    return _server->lastTarget;
}

} // namespace tools
