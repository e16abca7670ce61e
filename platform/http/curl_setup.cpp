/*
 * Runs libcurl's global set-up once, however many threads ask, and keeps its result.
 */
#include "platform/http/curl_setup.hpp"

#include <mutex>

namespace tolvo::http {

bool curl_ready() {
  static std::once_flag once;
  static CURLcode result = CURLE_FAILED_INIT;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result == CURLE_OK;
}

}  // namespace tolvo::http
