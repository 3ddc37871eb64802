#pragma once
// An owned libcurl easy handle. libcurl's global set-up must happen once,
// before the first handle, and is not safe to race: new_curl does both.

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace quorble::platform {

struct CurlCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;

// Null when libcurl cannot make a handle.
inline CurlHandle new_curl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return CurlHandle(curl_easy_init());
}

}  // namespace quorble::platform
