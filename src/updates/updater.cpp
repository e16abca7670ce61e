/*
 * Fetches the release manifest, decides whether its version is newer than the running one,
 * downloads the package and checks its signature. build validates the configuration first, so an
 * existing Updater has a parsed key and version. The methods are const and keep no result: the
 * caller carries the Release from check to download and verify, and must call verify before using
 * the bytes.
 */
#include "src/updates/updater.hpp"

#include "platform/updater/download.hpp"

namespace tolvo::updates {
namespace {

constexpr std::string_view manifest_suffix = "/latest.json";
// 1 << 20 is 1,048,576 bytes, the most that a manifest reply may hold.
constexpr std::uint64_t max_manifest_bytes = 1 << 20;

download::Options transfer_options(const UpdaterConfig& config) {
  download::Options options;
  // Applies to the package too, whose address comes from the manifest and is not checked in build.
  options.https_only = config.https_only;
  options.user_agent = config.user_agent;
  return options;
}

std::string status_text(const download::Failure& failure) {
  if (failure.status) return "Download request failed with status: " + std::to_string(*failure.status);
  return failure.message;
}

// The manifest is not signed, so only the signed comment can say which version a package is; without
// this, any package ever signed could be offered under a higher number.
Result<void, std::string> signed_version_matches(std::string_view trusted_comment, const Version& offered) {
  const auto named = minisign::trusted_comment_values(trusted_comment, "version");
  // Exactly one version must be named: with none there is nothing to compare, and with two it
  // would be unclear which one counts.
  if (named.empty()) return Err{std::string("the signed trusted comment does not name a version")};
  if (named.size() > 1) return Err{std::string("the signed trusted comment names more than one version")};
  const auto version = parse_version(named.front());
  // Comparing the text includes build metadata, which precedence ignores: 1.2.0+a does not match
  // an offered 1.2.0+b.
  if (!version || version->text() != offered.text()) {
    return Err{"the package is signed as version \"" + std::string(named.front()) + "\", not the offered " +
               offered.text()};
  }
  return Ok{};
}

}  // namespace

Result<Updater, std::string> Updater::build(const UpdaterConfig& config) {
  std::string_view path = config.endpoint;
  // The suffix is tested on the part before any query or fragment, so an endpoint ending in
  // /latest.json?x=1 passes. The request itself still uses the full endpoint.
  if (const auto query = path.find_first_of("?#"); query != std::string_view::npos) path = path.substr(0, query);
  if (config.https_only && !config.endpoint.starts_with("https://")) {
    return Err{std::string("the update endpoint is not an https address")};
  }
  if (!path.ends_with(manifest_suffix)) return Err{std::string("the update endpoint does not end in /latest.json")};
  if (config.public_key.empty()) return Err{std::string("no update public key is configured")};
  auto key = minisign::parse_public_key_base64(config.public_key);
  if (!key) return Err{"the update public key is unusable: " + key.error()};
  auto running = parse_version(config.running_version);
  // Refused here because check could not decide what is newer without a valid running version.
  if (!running) return Err{"the running version \"" + config.running_version + "\" is not a semantic version"};
  return Updater(config, *key, std::move(*running));
}

Result<std::optional<Release>, std::string> Updater::check() const {
  auto options = transfer_options(config_);
  options.accept = "application/json";
  options.max_body_bytes = max_manifest_bytes;
  // The limit is passed in milliseconds: the default of one minute becomes 60000.
  options.total_timeout_ms = static_cast<long>(config_.manifest_time_limit.count());
  std::string body;
  // The body arrives in pieces and is parsed only after the transfer has succeeded.
  auto fetched = download::get(config_.endpoint, options, [&body](const download::Piece& piece) {
    body.append(reinterpret_cast<const char*>(piece.bytes.data()), piece.bytes.size());
  });
  if (!fetched) {
    const auto& failure = fetched.error();
    if (failure.status) return Err{"the update endpoint answered with status " + std::to_string(*failure.status)};
    return Err{"the update endpoint could not be reached: " + failure.message};
  }
  // A 204 reply has no body, so it has to be handled before parsing, which would report invalid
  // JSON.
  if (*fetched == 204) return std::optional<Release>();
  auto release = parse_manifest(body, config_.platform);
  if (!release) return Err{std::move(release).error()};
  // An equal or older version gives an empty result, the same as 204.
  if (!is_offered(release->version, running_)) return std::optional<Release>();
  return std::optional<Release>(std::move(*release));
}

Result<std::vector<std::uint8_t>, std::string> Updater::download(
    const Release& release, const std::function<void(std::size_t, std::optional<std::uint64_t>)>& on_piece,
    const std::function<void()>& on_complete) const {
  auto options = transfer_options(config_);
  options.accept = "application/octet-stream";
  options.total_timeout_ms = static_cast<long>(config_.package_time_limit.count());
  std::vector<std::uint8_t> package;
  auto fetched = download::get(release.url, options, [&](const download::Piece& piece) {
    package.insert(package.end(), piece.bytes.begin(), piece.bytes.end());
    // Reported after the bytes are stored, with the size of this piece and not the sum; the
    // reporter does the adding.
    on_piece(piece.bytes.size(), piece.total);
  });
  if (!fetched) return Err{status_text(fetched.error())};
  // Not reached after a failed transfer, so completion is announced only for a whole body.
  on_complete();
  return package;
}

Result<void, std::string> Updater::verify(const Release& release, std::span<const std::uint8_t> package) const {
  auto signature = minisign::parse_signature_base64(release.signature);
  if (!signature) return Err{std::move(signature).error()};
  // The trusted comment may be relied on only after this check, so the version comparison has to
  // follow it.
  if (auto verified = minisign::verify(key_, *signature, package); !verified) return verified;
  return signed_version_matches(signature->trusted_comment, release.version);
}

}  // namespace tolvo::updates
