/*
 * Sends one lookup to one host and gives back the undecoded body; ask_hosts calls it for each host
 * it tries and does the decoding.
 */
#include "src/cache/host_fallback.hpp"

namespace tolvo::cache {

Result<std::string, LookupFailure> ask_host(const ProfileCache& cache, const LookupHostBases& host,
                                            const LookupRequest& request) {
  http::Request sent;
  sent.method = request.method;
  sent.url = (request.api == LookupApi::Users ? host.users : host.thumbnails) + request.path;
  sent.query = request.query;
  if (request.method == http::Method::Post) {
    sent.headers.push_back({"Content-Type", "application/json"});
    sent.body = request.json_body;
  }
  auto reply = cache.client().send(sent);
  if (!reply) return Err{LookupFailure{LookupFailure::Kind::Transport}};
  // The status travels with the failure because the profile lookup treats a 404 differently from
  // other failures.
  if (reply->status < 200 || reply->status > 299) return Err{LookupFailure{LookupFailure::Kind::Status, reply->status}};
  return std::move(reply->body);
}

}  // namespace tolvo::cache
