// HTTP(S) requests in the browser build, through the browser's fetch: no
// libcurl and no threads. The browser checks TLS; the requests are bounded in
// time and in the size of the answer taken, as on the desktop.
#include "sdk/remoteconfig/HttpGet.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace sdk {

namespace {

// One request in flight: what to call when it ends, and the bytes it sends
// (the browser reads them when the request starts).
struct Pending {
  std::function<void(HttpResult)> done;
  std::string body;
  HttpResult early;  // an outcome known before any request went out
};

void Finish(emscripten_fetch_t* fetch) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(fetch->userData));
  HttpResult r;
  r.status = fetch->status;
  if (fetch->status >= 200 && fetch->status < 300) {
    if (fetch->numBytes > kMaxHttpBody) {
      r.error = "the answer is larger than " + std::to_string(kMaxHttpBody) + " bytes";
    } else {
      r.ok = true;
      r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
  } else if (fetch->status == 0) {
    r.error = "no answer (offline, refused by the browser, or timed out)";
  } else {
    r.error = "the server answered " + std::to_string(fetch->status);
  }
  emscripten_fetch_close(fetch);
  if (pending->done) pending->done(std::move(r));
}

// An outcome known at once still reaches the caller later, never inside the call.
void FinishEarly(void* user) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(user));
  if (pending->done) pending->done(std::move(pending->early));
}

void Start(const char* method, const std::string& url, const std::string* body, double timeoutSeconds,
           std::function<void(HttpResult)> done) {
  auto pending = std::make_unique<Pending>();
  pending->done = std::move(done);
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    pending->early.error = "not an http:// or https:// address";
    emscripten_async_call(FinishEarly, pending.release(), 0);
    return;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, method);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(std::ceil(std::max(0.001, timeoutSeconds) * 1000.0));
  // Always the server's own answer, never a cache's.
  static const char* const kGetHeaders[] = {"Cache-Control", "no-cache", nullptr};
  static const char* const kPostHeaders[] = {"Cache-Control", "no-cache", "Content-Type", "application/json", nullptr};
  attr.requestHeaders = body ? kPostHeaders : kGetHeaders;
  if (body) {
    pending->body = *body;
    attr.requestData = pending->body.data();
    attr.requestDataSize = pending->body.size();
  }
  attr.onsuccess = Finish;
  attr.onerror = Finish;
  attr.userData = pending.release();
  emscripten_fetch(&attr, url.c_str());
}

}  // namespace

HttpResult HttpGet(const std::string& /*url*/, double /*timeoutSeconds*/, const std::atomic<bool>* /*cancelled*/) {
  HttpResult r;
  r.error = "the browser build fetches only asynchronously (HttpGetAsync)";
  return r;
}

HttpResult HttpPostJson(const std::string& /*url*/, const std::string& /*body*/, double /*timeoutSeconds*/,
                        const std::atomic<bool>* /*cancelled*/) {
  HttpResult r;
  r.error = "the browser build posts only asynchronously (HttpPostJsonAsync)";
  return r;
}

void HttpGetAsync(const std::string& url, double timeoutSeconds, std::function<void(HttpResult)> done) {
  Start("GET", url, nullptr, timeoutSeconds, std::move(done));
}

void HttpPostJsonAsync(const std::string& url, const std::string& body, double timeoutSeconds,
                       std::function<void(HttpResult)> done) {
  Start("POST", url, &body, timeoutSeconds, std::move(done));
}

bool HttpAvailable() { return true; }

}  // namespace sdk
