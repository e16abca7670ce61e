// What the HTTP plugin accepts from a page before anything is sent.
#include <gtest/gtest.h>

#include "platform/shell/plugins/fetch_request.hpp"

namespace tolvo::shell {
namespace {

TEST(FetchRequest, ReadsThePagesClientConfig) {
  const auto config = json::Value::parse(R"({"method": "post", "url": "https://api.tolvodunmo.app/v1/x",
      "headers": [["accept", "application/json"], ["x-session", "t1"], ["x-empty", ""]],
      "data": "{\"a\":1}", "connectTimeout": 10000})");
  auto request = parse_client_config(config);
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->url, "https://api.tolvodunmo.app/v1/x");
  ASSERT_EQ(request->headers.size(), 3u);
  EXPECT_EQ(request->headers[1], (std::pair<std::string, std::string>{"x-session", "t1"}));
  EXPECT_EQ(request->body, std::optional<std::string>("{\"a\":1}"));
  EXPECT_EQ(request->connect_timeout, std::chrono::milliseconds(10000));

  wipe_headers(*request);
  EXPECT_TRUE(request->headers.empty());
}

TEST(FetchRequest, NullBodyAndMissingTimeoutMeanNone) {
  auto request = parse_client_config(json::Value::parse(R"({"method": "GET", "url": "https://a.test/", "headers": [],
                                                            "data": null})"));
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_FALSE(request->body.has_value());
  EXPECT_EQ(request->connect_timeout.count(), 0);
}

TEST(FetchRequest, RefusesWhatCouldSplitOrSmuggleARequest) {
  struct Case {
    const char* name;
    const char* config;
    const char* error;
  };
  const Case cases[] = {
      {"CR LF in a value", R"({"url": "https://a.test/", "headers": [["x-session", "t1\r\nHost: evil.test"]]})",
       "the header x-session is not valid"},
      {"LF in a value", R"({"url": "https://a.test/", "headers": [["accept", "a\nb"]]})", "the header accept is not valid"},
      {"NUL in a value", R"({"url": "https://a.test/", "headers": [["accept", "a\u0000b"]]})",
       "the header accept is not valid"},
      {"space in a name", R"({"url": "https://a.test/", "headers": [["x session", "1"]]})", "the header name is not valid"},
      {"colon in a name", R"({"url": "https://a.test/", "headers": [["x:y", "1"]]})", "the header name is not valid"},
      {"headers as an object", R"({"url": "https://a.test/", "headers": {"accept": "x"}})",
       "the request headers must be a list of [name, value] pairs"},
      {"a header without a value", R"({"url": "https://a.test/", "headers": [["accept"]]})",
       "the request headers must be a list of [name, value] pairs"},
      {"no url", R"({"method": "GET"})", "the request needs a url"},
      {"a method with a space", R"({"method": "GET /x", "url": "https://a.test/"})", "the request method is not valid"},
      {"TRACE", R"({"method": "trace", "url": "https://a.test/"})", "the method TRACE is not allowed"},
      {"a body on GET", R"({"method": "GET", "url": "https://a.test/", "data": "x"})", "a GET request cannot have a body"},
      {"a body that is not text", R"({"method": "POST", "url": "https://a.test/", "data": {"a": 1}})",
       "the request body must be text"},
      {"a negative time-out", R"({"url": "https://a.test/", "connectTimeout": -1})",
       "the connect timeout must be a number of milliseconds"},
  };
  for (const auto& c : cases) {
    auto request = parse_client_config(json::Value::parse(c.config));
    ASSERT_FALSE(request.ok()) << c.name;
    EXPECT_EQ(request.error(), c.error) << c.name;
    // A refused value may be a secret: it is never repeated.
    EXPECT_EQ(request.error().find("t1"), std::string::npos) << c.name;
  }
}

TEST(FetchRequest, NormalizesAddressesAsLibcurlSendsThem) {
  struct Case {
    const char* url;
    const char* normalized;  // nullptr: refused
  };
  const Case cases[] = {
      {"https://api.tolvodunmo.app/v1/meta", "https://api.tolvodunmo.app/v1/meta"},
      {"HTTPS://API.tolvodunmo.app/v1/meta", "https://API.tolvodunmo.app/v1/meta"},
      {"https://api.tolvodunmo.app", "https://api.tolvodunmo.app/"},
      {"http://api.tolvodunmo.app/v1/meta", "http://api.tolvodunmo.app/v1/meta"},
      {"ftp://api.tolvodunmo.app/v1/meta", nullptr},
      {"file:///etc/passwd", nullptr},
      {"api.tolvodunmo.app/v1/meta", nullptr},
      {"https://api.tolvodunmo.app/v1/ meta", nullptr},
  };
  for (const auto& c : cases) {
    auto normalized = normalized_url(c.url);
    if (c.normalized == nullptr) {
      EXPECT_FALSE(normalized.ok()) << c.url;
    } else {
      ASSERT_TRUE(normalized.ok()) << c.url << ": " << normalized.error();
      EXPECT_EQ(*normalized, c.normalized) << c.url;
    }
  }
}

}  // namespace
}  // namespace tolvo::shell
