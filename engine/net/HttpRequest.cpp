#include "engine/net/HttpRequest.h"
#include "engine/net/HttpRequestCommon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include <curl/curl.h>
#include <dlfcn.h>

namespace engine {
namespace {

/// libcurl, opened on the first request: most runs make none (a start with a stored consent
/// answer asks nothing), and linking it would load it and some 27 libraries it needs (TLS,
/// Kerberos, LDAP...) at every start.
struct LibCurl {
    CURLcode (*global_init)(long);
    CURLM* (*multi_init)();
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    void (*easy_cleanup)(CURL*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    const char* (*multi_strerror)(CURLMcode);
    CURLMcode (*multi_cleanup)(CURLM*);
    curl_version_info_data* (*version_info)(CURLversion);
    /// Empty once every function was found; otherwise why libcurl cannot be used.
    std::string error;
};

const LibCurl& LoadLibCurl()
{
    static const LibCurl lib = [] {
        LibCurl loaded{};
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            loaded.error = std::string("libcurl could not be loaded: ") + (why ? why : "libcurl.so.4 not found");
            return loaded;
        }
        const auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            if (function == nullptr && loaded.error.empty()) {
                loaded.error = std::string("libcurl lacks ") + name;
            }
        };
        find(loaded.global_init, "curl_global_init");
        find(loaded.multi_init, "curl_multi_init");
        find(loaded.easy_init, "curl_easy_init");
        find(loaded.easy_setopt, "curl_easy_setopt");
        find(loaded.easy_getinfo, "curl_easy_getinfo");
        find(loaded.easy_strerror, "curl_easy_strerror");
        find(loaded.easy_cleanup, "curl_easy_cleanup");
        find(loaded.multi_add_handle, "curl_multi_add_handle");
        find(loaded.multi_remove_handle, "curl_multi_remove_handle");
        find(loaded.multi_perform, "curl_multi_perform");
        find(loaded.multi_poll, "curl_multi_poll");
        find(loaded.multi_info_read, "curl_multi_info_read");
        find(loaded.multi_strerror, "curl_multi_strerror");
        find(loaded.multi_cleanup, "curl_multi_cleanup");
        find(loaded.version_info, "curl_version_info");
        // The library stays open for the rest of the run.
        return loaded;
    }();
    return lib;
}

/// The loaded library; only called once LoadLibCurl() reported no error.
const LibCurl& Lib() { return LoadLibCurl(); }

/// libcurl's process-wide set-up, once, before the first request.
void EnsureCurlGlobal()
{
    static std::once_flag once;
    std::call_once(once, [] { Lib().global_init(CURL_GLOBAL_DEFAULT); });
}

HttpRequest::Failure ClassifyCurlError(CURLcode code)
{
    using Failure = HttpRequest::Failure;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return Failure::TimeLimit;
    case CURLE_UNSUPPORTED_PROTOCOL: return Failure::NotHttps;
    case CURLE_TOO_MANY_REDIRECTS: return Failure::Redirects;
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR: return Failure::BodyTooLarge;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return Failure::Connect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return Failure::Tls;
    default: return Failure::Other;
    }
}

std::string DescribeCurlError(CURLcode code, const char* detail, long timeoutMs)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "timed out after " + std::to_string(timeoutMs) + " ms";
    case CURLE_UNSUPPORTED_PROTOCOL: return std::string("refused a scheme other than https: ") + detail;
    case CURLE_TOO_MANY_REDIRECTS: return std::string("too many redirects: ") + detail;
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR: return "the answer body is larger than allowed";
    default: break;
    }
    std::string text = Lib().easy_strerror(code);
    if (detail != nullptr && detail[0] != '\0') {
        text += ": ";
        text += detail;
    }
    return text;
}

/// The CA folder to verify with: the one given, else libcurl's built-in system folder where it
/// exists; empty: libcurl's defaults (its CA bundle).
std::string CaFolder(const std::string& given)
{
    if (!given.empty()) {
        return given;
    }
    const curl_version_info_data* info = Lib().version_info(CURLVERSION_NOW);
    std::error_code error;
    if (info != nullptr && info->capath != nullptr && std::filesystem::is_directory(info->capath, error)) {
        return info->capath;
    }
    return {};
}

} // namespace

struct HttpRequest::Curl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

std::shared_ptr<HttpRequest> HttpRequest::Get(const std::string& url, const Options& options)
{
    std::shared_ptr<HttpRequest> request(new HttpRequest());
    request->_url = url;
    request->_options = options;
    const long timeoutMs = net_detail::TimeoutMs(options.timeoutSeconds);
    request->_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!net_detail::IsHttpsUrl(url)) {
        request->Fail(Failure::NotHttps, "only https URLs are requested: " + url);
        return request;
    }
    if (const std::string& error = LoadLibCurl().error; !error.empty()) {
        request->Fail(Failure::Start, error);
        return request;
    }
    EnsureCurlGlobal();
    auto curl = std::make_unique<Curl>();
    curl->multi = Lib().multi_init();
    curl->easy = Lib().easy_init();
    if (curl->multi == nullptr || curl->easy == nullptr) {
        if (curl->easy) Lib().easy_cleanup(curl->easy);
        if (curl->multi) Lib().multi_cleanup(curl->multi);
        request->Fail(Failure::Start, "libcurl could not start a request");
        return request;
    }
    request->_curl = std::move(curl);

    CURL* easy = request->_curl->easy;
    Lib().easy_setopt(easy, CURLOPT_URL, url.c_str());
    Lib().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    Lib().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Lib().easy_setopt(easy, CURLOPT_ERRORBUFFER, request->_curl->errorBuffer);
    Lib().easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    Lib().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // https only, for the first request and for every redirect.
    Lib().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    Lib().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    Lib().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Lib().easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
    Lib().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Lib().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) {
        Lib().easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    } else if (const std::string folder = CaFolder(options.caDirectory); !folder.empty()) {
        // The hashed CA folder alone: reading the whole system bundle costs a frame some 50 ms of CPU.
        Lib().easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        Lib().easy_setopt(easy, CURLOPT_CAPATH, folder.c_str());
    }
    // A local endpoint is never reached through a proxy.
    Lib().easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    Lib().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    Lib().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    Lib().easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    Lib().multi_add_handle(request->_curl->multi, easy);
    return request;
}

HttpRequest::~HttpRequest() { Release(); }

std::size_t HttpRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self)
{
    auto* request = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    if (request->_body.size() + bytes > request->_options.maxBodyBytes) {
        // Answering with fewer bytes than given ends the transfer with a write error.
        request->_bodyTooLarge = true;
        request->_body.clear();
        return 0;
    }
    request->_body.append(data, bytes);
    return bytes;
}

void HttpRequest::Poll()
{
    if (IsDone() || !_curl) {
        return;
    }
    const bool polledBefore = std::exchange(_polled, true);
    if (SettlesAtSecondPoll()) {
        if (!polledBefore) {
            return;
        }
        // Short waits, so that work libcurl does on its own timers (name look-up, connect
        // attempts) goes on between them; the time limit ends the loop at the latest.
        while (!IsDone()) {
            Step(std::min(0.05, SecondsLeft()));
        }
        return;
    }
    // The first check comes right after sending, often inside a creation hook: it never waits.
    // A later one waits for the network at most until the time limit.
    Step(polledBefore ? std::min(PollWait(), SecondsLeft()) : 0.0);
}

void HttpRequest::Step(double waitSeconds)
{
    int running = 0;
    CURLMcode performed = Lib().multi_perform(_curl->multi, &running);
    if (performed == CURLM_OK && running > 0 && waitSeconds > 0.0) {
        const int waitMs = std::max(1, static_cast<int>(std::lround(waitSeconds * 1000.0)));
        performed = Lib().multi_poll(_curl->multi, nullptr, 0, waitMs, nullptr);
        if (performed == CURLM_OK) {
            performed = Lib().multi_perform(_curl->multi, &running);
        }
    }
    if (performed != CURLM_OK) {
        Fail(Failure::Start, std::string("libcurl failed: ") + Lib().multi_strerror(performed));
        return;
    }
    int queued = 0;
    while (CURLMsg* message = Lib().multi_info_read(_curl->multi, &queued)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != _curl->easy) {
            continue;
        }
        const CURLcode result = message->data.result;
        Lib().easy_getinfo(_curl->easy, CURLINFO_RESPONSE_CODE, &_status);
        if (_bodyTooLarge) {
            Fail(Failure::BodyTooLarge,
                 "the answer body is larger than " + std::to_string(_options.maxBodyBytes) + " bytes");
        } else if (result != CURLE_OK) {
            Fail(ClassifyCurlError(result), DescribeCurlError(result, _curl->errorBuffer, net_detail::TimeoutMs(_options.timeoutSeconds)));
        } else if (_status < 200 || _status > 299) {
            Fail(Failure::HttpStatus, "HTTP status " + std::to_string(_status));
        } else {
            _state = State::Succeeded;
            Release();
        }
        return;
    }
    // libcurl notices its own time limit only when its timer comes round; the limit holds at the
    // first check at or after it.
    if (std::chrono::steady_clock::now() >= _deadline) {
        Fail(Failure::TimeLimit, "timed out after " + std::to_string(net_detail::TimeoutMs(_options.timeoutSeconds)) + " ms");
    }
}

void HttpRequest::Release()
{
    if (!_curl) {
        return;
    }
    Lib().multi_remove_handle(_curl->multi, _curl->easy);
    Lib().easy_cleanup(_curl->easy);
    Lib().multi_cleanup(_curl->multi);
    _curl.reset();
}

} // namespace engine
