#include "platform/shell/assets/inline_scripts.hpp"

#include <gtest/gtest.h>

namespace tolvo::shell {
namespace {

TEST(InlineScripts, FindsOnlyScriptsWithoutSource) {
  struct Case {
    const char* html;
    std::vector<std::string_view> scripts;
  };
  const Case cases[] = {
      {"<script>a()</script>", {"a()"}},
      {"<SCRIPT type=\"module\">b()</SCRIPT >", {"b()"}},
      {"<script src=\"/x.js\"></script><script>c()</script>", {"c()"}},
      {"<script type='module' crossorigin src=/assets/i.js></script>", {}},
      {"<script data-x=\"a>b\">d()</script>", {"d()"}},
      {"<script data-src=\"x\">e()</script>", {"e()"}},
      {"<!-- <script>hidden()</script> --><script>f()</script>", {"f()"}},
      {"<scripts>no</scripts><script>\n g() \n</script>", {"\n g() \n"}},
      {"<script>if (a < b) x('</scr' + 'ipt>')</script>", {"if (a < b) x('</scr' + 'ipt>')"}},
      {"<script>unterminated", {}},
      {"<p>no scripts</p>", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(inline_scripts(c.html), c.scripts) << c.html;
}

TEST(InlineScripts, HashesAsPolicySources) {
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256_source("alert(1)"), "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
  const auto hashes = inline_script_hashes("<script>alert(1)</script><script>alert(1)</script><script></script>");
  EXPECT_EQ(hashes, (std::vector<std::string>{"'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='",
                                              "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"}));
}

}  // namespace
}  // namespace tolvo::shell
