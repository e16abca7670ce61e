// Every lookup asks the hosts in order and takes the first reply that arrives whole and decodes; when all
// fail, only the last host's failure counts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/http/client.hpp"
#include "platform/json/codec.hpp"
#include "src/cache/profile_cache.hpp"

namespace tolvo::cache {

enum class LookupApi { Users, Thumbnails };

struct LookupRequest {
  http::Method method = http::Method::Get;
  LookupApi api = LookupApi::Users;
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  // Sent as application/json with Post.
  std::string json_body;
};

// Never shown or logged. Transport and Decode are handled alike.
struct LookupFailure {
  enum class Kind { Transport, Status, Decode } kind = Kind::Transport;
  long status = 0;

  bool is_status(long code) const { return kind == Kind::Status && status == code; }
};

// The body of one host's 2xx reply.
Result<std::string, LookupFailure> ask_host(const ProfileCache& cache, const LookupHostBases& host,
                                            const LookupRequest& request);

template <class T>
Result<T, LookupFailure> ask_hosts(const ProfileCache& cache, const LookupRequest& request) {
  LookupFailure last;
  for (const auto& host : cache.host_order()) {
    auto body = ask_host(cache, host, request);
    if (!body) {
      last = body.error();
      continue;
    }
    auto decoded = json::read<T>(*body);
    if (!decoded) {
      last = LookupFailure{LookupFailure::Kind::Decode};
      continue;
    }
    return std::move(*decoded);
  }
  return Err{last};
}

}  // namespace tolvo::cache
