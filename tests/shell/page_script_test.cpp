#include "platform/shell/bridge/page_script.hpp"

#include <gtest/gtest.h>

#include "platform/shell/bridge/channel.hpp"

namespace tolvo::shell {
namespace {

TEST(PageScript, StringLiteralsAlwaysParse) {
  struct Case {
    std::string text;
    const char* literal;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nbreak</script>", R"("line\u000abreak</script>")"},
      {"\xE2\x80\xA8", R"("\u2028")"},
      {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
      {"bad\xFFutf8", R"("bad\ufffdutf8")"},
      {"\xC0\xAF", R"("\ufffd\ufffd")"},          // overlong form
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},  // surrogate
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
  };
  for (const auto& c : cases) EXPECT_EQ(js_string_literal(c.text), c.literal) << c.text;
}

TEST(PageScript, CallsTheBridgeWithParsedJson) {
  EXPECT_EQ(callback_script(42, R"({"a":1})"), R"(window.__TOLVO_SHELL__.run(42,JSON.parse("{\"a\":1}")))");
  EXPECT_EQ(event_script("ondel://history", "[]"), R"(window.__TOLVO_SHELL__.deliver("ondel://history",JSON.parse("[]")))");
  EXPECT_EQ(json_text(json::Value("bad\xFF")), "\"bad\xEF\xBF\xBD\"");
}

TEST(ChannelText, ParsesOnlyTheChannelForm) {
  EXPECT_EQ(parse_channel_id("__CHANNEL__:42"), 42u);
  EXPECT_EQ(parse_channel_id("__CHANNEL__:4294967295"), 4294967295u);
  EXPECT_FALSE(parse_channel_id("__CHANNEL__:4294967296"));
  EXPECT_FALSE(parse_channel_id("__CHANNEL__:"));
  EXPECT_FALSE(parse_channel_id("__CHANNEL__:-1"));
  EXPECT_FALSE(parse_channel_id("__CHANNEL__:12x"));
  EXPECT_FALSE(parse_channel_id("channel:12"));
}

}  // namespace
}  // namespace tolvo::shell
