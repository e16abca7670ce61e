/*
 * Scans a page's HTML once for inline scripts and turns each script text into a SHA-256 source
 * expression. inline_script_hashes() drives both steps: inline_scripts() finds the elements with
 * the help of tag_end() and has_attribute(), and sha256_source() digests each text. The collected
 * texts are views into the caller's HTML, so that buffer must outlive them.
 */
#include "platform/shell/assets/inline_scripts.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "platform/base/ascii.hpp"

namespace tolvo::shell {
namespace {

bool is_name_end(char c) {
  return c == '>' || c == '/' || std::isspace(static_cast<unsigned char>(c));
}

// True when the attribute part of a start tag names the attribute `name` (outside quoted values).
bool has_attribute(std::string_view attributes, std::string_view name) {
  std::size_t i = 0;
  while (i < attributes.size()) {
    while (i < attributes.size() && (std::isspace(static_cast<unsigned char>(attributes[i])) || attributes[i] == '/')) ++i;
    std::size_t start = i;
    while (i < attributes.size() && attributes[i] != '=' && !is_name_end(attributes[i])) ++i;
    // Whole names are compared, so `data-src` does not count as `src`. In ` data-x="src" src=a`
    // the quoted value is skipped below and the second name matches.
    if (ascii::equals_ignoring_case(attributes.substr(start, i - start), name)) return true;
    // An empty name, as before a stray '=', consumes nothing; this step keeps the loop from
    // standing still.
    if (i == start) ++i;
    while (i < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[i]))) ++i;
    if (i < attributes.size() && attributes[i] == '=') {
      ++i;
      while (i < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[i]))) ++i;
      if (i < attributes.size() && (attributes[i] == '"' || attributes[i] == '\'')) {
        char quote = attributes[i++];
        while (i < attributes.size() && attributes[i] != quote) ++i;
        // Steps over the closing quote. If there is none, i ends one past the size, which the
        // bounds checks allow for.
        ++i;
      } else {
        while (i < attributes.size() && !std::isspace(static_cast<unsigned char>(attributes[i]))) ++i;
      }
    }
  }
  return false;
}

// End of a start tag, skipping '>' inside quoted attribute values.
std::size_t tag_end(std::string_view html, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < html.size(); ++i) {
    char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  // Searches run on the folded copy while the results are cut from html, so folding must leave
  // every offset unchanged.
  const std::string folded = ascii::to_lower(html);
  std::size_t pos = 0;
  while (pos < html.size()) {
    std::size_t lt = folded.find('<', pos);
    if (lt == std::string::npos) break;
    if (folded.compare(lt, 4, "<!--") == 0) {
      std::size_t end = folded.find("-->", lt + 4);
      // An unclosed comment, start tag or script ends the scan; the scripts found before it are
      // kept.
      if (end == std::string::npos) break;
      pos = end + 3;
      continue;
    }
    // The character after the name must end it, so `<scripts>` is passed over as another element.
    if (folded.compare(lt, 7, "<script") != 0 || lt + 7 >= html.size() || !is_name_end(html[lt + 7])) {
      pos = lt + 1;
      continue;
    }
    std::size_t gt = tag_end(html, lt + 7);
    if (gt == std::string_view::npos) break;
    std::size_t close = folded.find("</script", gt + 1);
    if (close == std::string::npos) break;
    // For `<script>ab</script>`, lt is 0, gt is 7 and close is 10, so the text is the 2 characters
    // from offset 8. The scan resumes at 18, behind `</script`.
    if (!has_attribute(html.substr(lt + 7, gt - lt - 7), "src")) scripts.push_back(html.substr(gt + 1, close - gt - 1));
    pos = close + 8;
  }
  return scripts;
}

std::string sha256_source(std::string_view script) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  // The digest covers the exact bytes between the tags; a changed space or line break gives
  // another hash.
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()), static_cast<gssize>(script.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* encoded = g_base64_encode(digest, length);
  std::string source = std::string("'sha256-") + encoded + "'";
  g_free(encoded);
  return source;
}

std::vector<std::string> inline_script_hashes(std::string_view html) {
  std::vector<std::string> hashes;
  for (std::string_view script : inline_scripts(html)) {
    std::string source = sha256_source(script);
    // The linear search keeps the hashes in the order of their first appearance.
    if (std::find(hashes.begin(), hashes.end(), source) == hashes.end()) hashes.push_back(std::move(source));
  }
  return hashes;
}

}  // namespace tolvo::shell
