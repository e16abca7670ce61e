/*
 * Parses the update manifest into a Release for one platform, stopping at the first problem with a
 * text that says what is wrong. Top-level fields are read first, then the platform's entry. The
 * two text helpers set the rules: optional fields may be absent, required ones must hold non-empty
 * text.
 */
#include "src/updates/manifest.hpp"

#include "platform/json/parse.hpp"

namespace tolvo::updates {
namespace {

Result<std::optional<std::string>, std::string> optional_text(const json::Value& object, const char* key) {
  const auto found = object.find(key);
  // A missing key and an explicit null mean the same. Any other value that is not text is an
  // error, so a malformed field is reported, not dropped.
  if (found == object.end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return Err{"the manifest's \"" + std::string(key) + "\" is not text"};
  return std::optional<std::string>(found->get<std::string>());
}

Result<std::string, std::string> required_text(const json::Value& object, const char* key, std::string_view where) {
  const auto found = object.find(key);
  // The order matters: the text is looked at only once the key is known to exist and to be a
  // string. Null is refused here, unlike in optional_text.
  if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    return Err{"the manifest's " + std::string(where) + " has no \"" + std::string(key) + "\" text"};
  }
  return found->get<std::string>();
}

}  // namespace

Result<Release, std::string> parse_manifest(std::string_view json_text, std::string_view platform) {
  auto parsed = json::parse_strict(json_text);
  if (!parsed) return Err{"the manifest is not valid JSON: " + parsed.error()};
  const json::Value& root = *parsed;
  if (!root.is_object()) return Err{std::string("the manifest is not a JSON object")};

  Release release;
  auto version_text = required_text(root, "version", "top level");
  if (!version_text) return Err{std::move(version_text).error()};
  // Parsing here means that later steps compare version numbers and not raw text. A version such
  // as "1.2" is refused.
  auto version = parse_version(*version_text);
  if (!version) return Err{"the manifest's version \"" + *version_text + "\" is not a semantic version"};
  release.version = std::move(*version);

  auto notes = optional_text(root, "notes");
  if (!notes) return Err{std::move(notes).error()};
  release.notes = std::move(*notes);
  auto pub_date = optional_text(root, "pub_date");
  if (!pub_date) return Err{std::move(pub_date).error()};
  release.pub_date = std::move(*pub_date);

  const auto platforms = root.find("platforms");
  if (platforms == root.end() || !platforms->is_object()) return Err{std::string("the manifest has no \"platforms\" object")};
  // Entries for other platforms are not examined, so a mistake in one of them does not block this
  // platform.
  const auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object()) {
    return Err{"the manifest has no entry for the platform " + std::string(platform)};
  }
  // Names the entry in error texts, as in: the manifest's platform linux-x86_64 has no "url" text.
  const std::string where = "platform " + std::string(platform);
  auto url = required_text(*entry, "url", where);
  if (!url) return Err{std::move(url).error()};
  auto signature = required_text(*entry, "signature", where);
  if (!signature) return Err{std::move(signature).error()};
  release.url = std::move(*url);
  // Kept as the base64 text; it is decoded when the downloaded package is verified.
  release.signature = std::move(*signature);
  return release;
}

}  // namespace tolvo::updates
