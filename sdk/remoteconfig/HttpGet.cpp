/*
 * Makes blocking HTTP(S) requests through a libcurl that is opened at run time. Both public calls
 * go through Perform, which first has HttpAvailable load the library, fill g_curl with its
 * functions and set it up, once per process. Each request then gets its own easy handle, while
 * Collect gathers the answer and GiveUpWhenCancelled can end the transfer early. A result is ok
 * only when the transfer completed with a 2xx status; otherwise its error says why.
 */
#include "sdk/remoteconfig/HttpGet.h"

#include <curl/curl.h>

#include <cmath>
#include <memory>
#include <mutex>

#include "sdk/platform/SharedLibrary.h"

namespace sdk {

namespace {

// libcurl, opened at the first transfer (see SharedLibrary.h): the calls
// this file makes, typed as curl.h declares them.
struct Curl {
  std::unique_ptr<SharedLibrary> library;
  decltype(curl_global_init)* global_init = nullptr;
  decltype(curl_version_info)* version_info = nullptr;
  decltype(curl_easy_init)* easy_init = nullptr;
  decltype(curl_easy_setopt)* easy_setopt = nullptr;
  decltype(curl_easy_perform)* easy_perform = nullptr;
  decltype(curl_easy_getinfo)* easy_getinfo = nullptr;
  decltype(curl_easy_cleanup)* easy_cleanup = nullptr;
  decltype(curl_easy_strerror)* easy_strerror = nullptr;
  decltype(curl_slist_append)* slist_append = nullptr;
  decltype(curl_slist_free_all)* slist_free_all = nullptr;

  bool Open() {
    library = std::make_unique<SharedLibrary>("libcurl.so.4");
    // Stops at the first missing function and leaves the later pointers null, so nothing may be
    // called through them unless g_ready is true.
    return library->ok() && library->Find("curl_global_init", global_init) &&
           library->Find("curl_version_info", version_info) && library->Find("curl_easy_init", easy_init) &&
           library->Find("curl_easy_setopt", easy_setopt) && library->Find("curl_easy_perform", easy_perform) &&
           library->Find("curl_easy_getinfo", easy_getinfo) && library->Find("curl_easy_cleanup", easy_cleanup) &&
           library->Find("curl_easy_strerror", easy_strerror) && library->Find("curl_slist_append", slist_append) &&
           library->Find("curl_slist_free_all", slist_free_all);
  }
};

std::once_flag g_init;
bool g_ready = false;
Curl g_curl;

// libcurl calls this for each piece of the answer and takes any return other than n as a failure,
// ending the transfer with CURLE_WRITE_ERROR. A body of exactly 1048576 bytes still passes.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  const size_t n = size * count;
  // An answer larger than any settings file stops the transfer.
  if (body->size() + n > kMaxHttpBody) return 0;
  body->append(data, n);
  return n;
}

// libcurl asks this while a transfer runs; a non-zero answer gives it up.
int GiveUpWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

HttpResult Perform(const std::string& url, const std::string* postBody, double timeoutSeconds,
                   const std::atomic<bool>* cancelled) {
  HttpResult r;
  if (!HttpAvailable()) {
    r.error = "the HTTP library could not be set up";
    return r;
  }
  CURL* curl = g_curl.easy_init();
  if (!curl) {
    r.error = "the HTTP library could not start a transfer";
    return r;
  }
  char errbuf[CURL_ERROR_SIZE] = {};
  // Rounded up and kept to at least 1 ms, because libcurl reads a timeout of 0 as no limit: 0 s
  // gives 1, 2.5 s gives 2500.
  const long ms = static_cast<long>(std::ceil(std::max(0.001, timeoutSeconds) * 1000.0));
  curl_slist* headers = nullptr;
  // Always the server's own answer, never a cache's.
  headers = g_curl.slist_append(headers, "Cache-Control: no-cache");
  if (postBody) headers = g_curl.slist_append(headers, "Content-Type: application/json");
  g_curl.easy_setopt(curl, CURLOPT_URL, url.c_str());
  g_curl.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is not followed, so a 301 ends in the status check below as a failure.
  g_curl.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  g_curl.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  g_curl.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  g_curl.easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
  g_curl.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
  // Requests run on worker threads, where libcurl's signal-based timeouts would be unsafe.
  g_curl.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // libcurl keeps only the pointer, so the list is freed after the transfer.
  g_curl.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  g_curl.easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  g_curl.easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  g_curl.easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
  if (cancelled) {
    g_curl.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, GiveUpWhenCancelled);
    g_curl.easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancelled));
    // libcurl calls the progress function only once this is switched off; it is on by default.
    g_curl.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  if (postBody) {
    // This also turns the request into a POST. The bytes are not copied, so postBody must outlive
    // the transfer; the explicit size keeps a zero byte from cutting it short.
    g_curl.easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->c_str());
    g_curl.easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody->size()));
  }
  const CURLcode code = g_curl.easy_perform(curl);
  g_curl.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  g_curl.slist_free_all(headers);
  g_curl.easy_cleanup(curl);
  if (code != CURLE_OK) {
    // errbuf holds the more detailed text but may stay empty; the two codes below come from our
    // own callbacks and get clearer words.
    r.error = errbuf[0] ? errbuf : g_curl.easy_strerror(code);
    if (code == CURLE_WRITE_ERROR) r.error = "the answer is larger than " + std::to_string(kMaxHttpBody) + " bytes";
    if (code == CURLE_ABORTED_BY_CALLBACK) r.error = "given up: the game is closing";
    return r;
  }
  if (r.status < 200 || r.status >= 300) {
    r.error = "the server answered " + std::to_string(r.status);
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace

bool HttpAvailable() {
  std::call_once(g_init, [] {
    // Returning early still uses up the once flag, so a failed set-up is not tried again and every
    // later call answers false.
    if (!g_curl.Open() || g_curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
    const curl_version_info_data* info = g_curl.version_info(CURLVERSION_NOW);
    g_ready = info && (info->features & CURL_VERSION_SSL);
  });
  return g_ready;
}

HttpResult HttpGet(const std::string& url, double timeoutSeconds, const std::atomic<bool>* cancelled) {
  return Perform(url, nullptr, timeoutSeconds, cancelled);
}

HttpResult HttpPostJson(const std::string& url, const std::string& body, double timeoutSeconds,
                        const std::atomic<bool>* cancelled) {
  return Perform(url, &body, timeoutSeconds, cancelled);
}

}  // namespace sdk
