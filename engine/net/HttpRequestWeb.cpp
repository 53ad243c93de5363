// HttpRequest in a browser: the page's fetch, driven from the main loop as libcurl is on the
// desktop. The browser follows redirects itself (its own limit; a final address that is not https
// is refused here), the body is read as it streams and the request is aborted at the size cap,
// and the time limit aborts the fetch through its AbortController.
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpRequestCommon.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

// Fetches live in a table of the page, by number. States: 0 running, 1 answered (status and body
// ready), 2 failed (kind and message ready).
// clang-format off
EM_JS(int, pelorin_fetch_start, (const char* url, double maxBytes), {
    const table = Module.pelorinFetches || (Module.pelorinFetches = { next: 1, live: {} });
    const id = table.next++;
    const entry = { state: 0, status: 0, body: null, kind: 0, error: "", abort: new AbortController() };
    table.live[id] = entry;
    const fail = (kind, error) => { if (entry.state === 0) { entry.state = 2; entry.kind = kind; entry.error = error; } };
    (async () => {
        let response;
        try {
            response = await fetch(UTF8ToString(url), { signal: entry.abort.signal, redirect: "follow",
                                                        credentials: "omit", cache: "no-store" });
        } catch (e) {
            fail(entry.abort.signal.aborted ? 3 : 1, String(e && e.message || e));
            return;
        }
        if (!response.url.toLowerCase().startsWith("https://")) {
            entry.abort.abort();
            fail(2, "refused a redirect to a scheme other than https: " + response.url);
            return;
        }
        const length = Number(response.headers.get("content-length"));
        if (length > maxBytes) { entry.abort.abort(); fail(4, ""); return; }
        const parts = [];
        let size = 0;
        try {
            if (response.body) {
                const reader = response.body.getReader();
                for (;;) {
                    const { done, value } = await reader.read();
                    if (done) break;
                    size += value.length;
                    if (size > maxBytes) { entry.abort.abort(); fail(4, ""); return; }
                    parts.push(value);
                }
            }
        } catch (e) {
            fail(entry.abort.signal.aborted ? 3 : 1, String(e && e.message || e));
            return;
        }
        if (entry.state !== 0) return;
        const body = new Uint8Array(size);
        let at = 0;
        for (const part of parts) { body.set(part, at); at += part.length; }
        entry.status = response.status;
        entry.body = body;
        entry.state = 1;
    })();
    return id;
});

EM_JS(int, pelorin_fetch_state, (int id), {
    const entry = Module.pelorinFetches && Module.pelorinFetches.live[id];
    return entry ? entry.state : 2;
});

EM_JS(int, pelorin_fetch_status, (int id), { return Module.pelorinFetches.live[id].status; });
EM_JS(int, pelorin_fetch_kind, (int id), { return Module.pelorinFetches.live[id].kind; });
EM_JS(int, pelorin_fetch_body_size, (int id), { return Module.pelorinFetches.live[id].body.length; });
EM_JS(void, pelorin_fetch_body_copy, (int id, unsigned char* to), {
    HEAPU8.set(Module.pelorinFetches.live[id].body, to);
});
EM_JS(char*, pelorin_fetch_error, (int id), {
    const text = Module.pelorinFetches.live[id].error;
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

EM_JS(void, pelorin_fetch_end, (int id), {
    const table = Module.pelorinFetches;
    const entry = table && table.live[id];
    if (entry) {
        if (entry.state === 0) entry.abort.abort();
        delete table.live[id];
    }
});
// clang-format on

namespace engine {

/// The page's number for the fetch.
struct HttpRequest::Curl {
    int id = 0;
};

std::shared_ptr<HttpRequest> HttpRequest::Get(const std::string& url, const Options& options)
{
    std::shared_ptr<HttpRequest> request(new HttpRequest());
    request->_url = url;
    request->_options = options;
    request->_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(net_detail::TimeoutMs(options.timeoutSeconds));
    if (!net_detail::IsHttpsUrl(url)) {
        request->Fail(Failure::NotHttps, "only https URLs are requested: " + url);
        return request;
    }
    // The browser's own CA store verifies the server; a CA file of the options has no meaning here.
    request->_curl = std::make_unique<Curl>();
    request->_curl->id = pelorin_fetch_start(url.c_str(), static_cast<double>(options.maxBodyBytes));
    return request;
}

HttpRequest::~HttpRequest() { Release(); }

std::size_t HttpRequest::OnBody(char*, std::size_t, std::size_t, void*) { return 0; }

void HttpRequest::Poll()
{
    if (IsDone() || !_curl) {
        return;
    }
    _polled = true;
    // The page's fetch moves on between frames; nothing here can wait for it.
    const int id = _curl->id;
    switch (pelorin_fetch_state(id)) {
    case 1: {
        _status = pelorin_fetch_status(id);
        if (_status < 200 || _status > 299) {
            Fail(Failure::HttpStatus, "HTTP status " + std::to_string(_status));
            return;
        }
        _body.resize(static_cast<std::size_t>(pelorin_fetch_body_size(id)));
        if (!_body.empty()) {
            pelorin_fetch_body_copy(id, reinterpret_cast<unsigned char*>(_body.data()));
        }
        _state = State::Succeeded;
        Release();
        return;
    }
    case 2: {
        const int kind = pelorin_fetch_kind(id);
        char* text = pelorin_fetch_error(id);
        std::string detail = text ? text : "";
        std::free(text);
        switch (kind) {
        case 2: Fail(Failure::NotHttps, detail); break;
        case 3: Fail(Failure::TimeLimit, "timed out after " + std::to_string(net_detail::TimeoutMs(_options.timeoutSeconds)) + " ms"); break;
        case 4:
            Fail(Failure::BodyTooLarge, "the answer body is larger than " + std::to_string(_options.maxBodyBytes) + " bytes");
            break;
        default:
            // The page is told no more than "failed to fetch" for refused connections, unknown
            // names, TLS faults and refused cross-origin answers alike.
            Fail(Failure::Connect, detail.empty() ? std::string("the request failed") : detail);
            break;
        }
        return;
    }
    default: break;
    }
    if (std::chrono::steady_clock::now() >= _deadline) {
        Fail(Failure::TimeLimit, "timed out after " + std::to_string(net_detail::TimeoutMs(_options.timeoutSeconds)) + " ms");
    }
}

void HttpRequest::Release()
{
    if (!_curl) {
        return;
    }
    pelorin_fetch_end(_curl->id);
    _curl.reset();
}

} // namespace engine
