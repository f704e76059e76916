#include "sdk/remoteconfig/HttpGet.h"

#include <curl/curl.h>

#include <cmath>
#include <mutex>

namespace sdk {

namespace {

std::once_flag g_init;
bool g_ready = false;

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  const size_t n = size * count;
  // An answer larger than any settings file stops the transfer.
  if (body->size() + n > kMaxHttpBody) return 0;
  body->append(data, n);
  return n;
}

HttpResult Perform(const std::string& url, const std::string* postBody, double timeoutSeconds) {
  HttpResult r;
  if (!HttpAvailable()) {
    r.error = "the HTTP library could not be set up";
    return r;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = "the HTTP library could not start a transfer";
    return r;
  }
  char errbuf[CURL_ERROR_SIZE] = {};
  const long ms = static_cast<long>(std::ceil(std::max(0.001, timeoutSeconds) * 1000.0));
  curl_slist* headers = nullptr;
  // Always the server's own answer, never a cache's.
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  if (postBody) headers = curl_slist_append(headers, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
  if (postBody) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody->size()));
  }
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) {
    r.error = errbuf[0] ? errbuf : curl_easy_strerror(code);
    if (code == CURLE_WRITE_ERROR) r.error = "the answer is larger than " + std::to_string(kMaxHttpBody) + " bytes";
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
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    g_ready = info && (info->features & CURL_VERSION_SSL);
  });
  return g_ready;
}

HttpResult HttpGet(const std::string& url, double timeoutSeconds) { return Perform(url, nullptr, timeoutSeconds); }

HttpResult HttpPostJson(const std::string& url, const std::string& body, double timeoutSeconds) {
  return Perform(url, &body, timeoutSeconds);
}

}  // namespace sdk
