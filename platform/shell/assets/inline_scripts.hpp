// The inline scripts of an HTML page and their SHA-256 source expressions for a script policy.
// Used at build time for the embedded pages and at run time for pages served from a folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvo::shell {

// The text of every <script> element without a src attribute, in document order, exactly as written
// between its tags. HTML comments are skipped.
std::vector<std::string_view> inline_scripts(std::string_view html);

// "'sha256-<base64 digest>'" for one script text.
std::string sha256_source(std::string_view script);

// The source expressions of all inline scripts of a page, without repeats.
std::vector<std::string> inline_script_hashes(std::string_view html);

}  // namespace tolvo::shell
