#pragma once
// One HTTP(S) GET with libcurl: TLS verified, a bounded time, a bounded body,
// no redirects and no other protocols.

#include <atomic>
#include <functional>
#include <string>

namespace sdk {

struct HttpResult {
  bool ok = false;
  long status = 0;
  std::string body;
  std::string error;
};

/// The largest answer taken from a server, in bytes.
inline constexpr size_t kMaxHttpBody = 1 << 20;

/// Fetches `url`; `timeoutSeconds` bounds the whole transfer. With
/// `cancelled`, the request is given up as soon as it turns true: a client
/// going away at quit does not wait for a server that holds its answer back.
HttpResult HttpGet(const std::string& url, double timeoutSeconds, const std::atomic<bool>* cancelled = nullptr);
/// Sends `body` (JSON) to `url` with POST; ok for a 2xx answer; `cancelled` as for HttpGet.
HttpResult HttpPostJson(const std::string& url, const std::string& body, double timeoutSeconds,
                        const std::atomic<bool>* cancelled = nullptr);
#ifdef __EMSCRIPTEN__
/// The browser build's requests, through the browser's fetch: they start and
/// return; `done` runs later on the main thread, between frames, never
/// inside the call.
void HttpGetAsync(const std::string& url, double timeoutSeconds, std::function<void(HttpResult)> done);
void HttpPostJsonAsync(const std::string& url, const std::string& body, double timeoutSeconds,
                       std::function<void(HttpResult)> done);
#endif
/// Whether libcurl is set up and speaks TLS (sets it up on the first call).
bool HttpAvailable();

}  // namespace sdk
