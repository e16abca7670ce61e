// The updater: reads the release manifest from the one configured endpoint, decides by the version rule
// whether a release is offered, downloads its package piece by piece and checks the package's minisign
// signature against the configured public key.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/updater/minisign.hpp"
#include "src/updates/manifest.hpp"
#include "src/updates/version.hpp"

namespace tolvo::updates {

inline constexpr std::string_view log_target = "tolvo_ondel_lib::updates";

struct UpdaterConfig {
  std::string endpoint;    // https, path ending in "/latest.json"
  std::string public_key;  // base64 of the minisign public-key file
  std::string running_version;
  std::string platform = std::string(this_platform);
  std::string user_agent;
  // Whole-transfer limits, so a server that trickles cannot hold a command for ever.
  std::chrono::milliseconds manifest_time_limit = std::chrono::minutes(1);
  std::chrono::milliseconds package_time_limit = std::chrono::hours(1);
  // Only tests that serve plain HTTP on loopback turn this off.
  bool https_only = true;
};

class Updater {
 public:
  static Result<Updater, std::string> build(const UpdaterConfig& config);

  // None when nothing newer is offered (or the endpoint answers 204).
  Result<std::optional<Release>, std::string> check() const;

  // `on_piece(length, total)` for every received piece; total is the announced Content-Length, if any.
  // `on_complete` once when the whole body has arrived.
  Result<std::vector<std::uint8_t>, std::string> download(
      const Release& release, const std::function<void(std::size_t, std::optional<std::uint64_t>)>& on_piece,
      const std::function<void()>& on_complete) const;

  // The checker's own description when the signature is refused.
  Result<void, std::string> verify(const Release& release, std::span<const std::uint8_t> package) const;

 private:
  Updater(UpdaterConfig config, minisign::PublicKey key, Version running)
      : config_(std::move(config)), key_(key), running_(std::move(running)) {}

  UpdaterConfig config_;
  minisign::PublicKey key_;
  Version running_;
};

}  // namespace tolvo::updates
