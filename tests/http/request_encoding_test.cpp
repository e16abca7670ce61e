/*
 * Checks what the client does to a request before anything goes out: form encoding of query text,
 * the header check, and the refusals made when building a client or sending. None of it needs a
 * running server.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/http/client.hpp"

namespace tolvo::http {
namespace {

TEST(FormEncode, KeepsUnreservedAndEscapesTheRest) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"150x150", "150x150"},
      {"a b", "a+b"},
      {"*-._", "*-._"},
      {"a&b=c", "a%26b%3Dc"},
      {"~/+", "%7E%2F%2B"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
  };
  // Escaping works on bytes, so the two UTF-8 bytes of é become %C3%A9. A space turns into +,
  // which is why a real + has to become %2B.
  for (const auto& c : cases) EXPECT_EQ(form_encode(c.in), c.out) << c.in;
}

TEST(SendableHeader, RefusesLineBreaksNulAndBadNames) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the full length of "ab\0c"; as a plain C string it would end at "ab" and
  // pass.
  const struct {
    Header header;
    bool sendable;
  } cases[] = {
      {{"x-session", "abc.DEF-123"}, true},
      {{"accept", "application/json"}, true},
      {{"x-session", "abc\r\nx-evil: 1"}, false},
      {{"x-session", "abc\n"}, false},
      {{"x-session", "abc\r"}, false},
      {{"x-session", "ab\0c"sv}, false},
      {{"x session", "v"}, false},
      {{"x-session:", "v"}, false},
      {{"", "v"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_sendable_header(c.header), c.sendable) << c.header.name << ": " << c.header.value;
  }
}

TEST(ClientBuild, RefusesAUserAgentWithALineBreak) {
  EXPECT_FALSE(Client::build({.user_agent = "Agent/1\r\nx-evil: 1"}).ok());
}

TEST(ClientSend, RefusesBeforeSendingWhatCannotBeSentSafely) {
  ClientOptions options;
  options.https_only = true;
  auto client = Client::build(options);
  ASSERT_TRUE(client.ok()) << client.error();
  Request plain;
  // Nothing has to listen at this address. The kind Refused, as opposed to Transport, shows that
  // the client stopped before trying to connect.
  plain.url = "http://127.0.0.1:9/";
  auto sent = client->send(plain);
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().kind, FailureKind::Refused);

  const std::string secret = "token\nx-injected: 1";
  Request split;
  split.url = "https://127.0.0.1:9/";
  split.headers.push_back({"x-session", secret});
  sent = client->send(split);
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().kind, FailureKind::Refused);
  // Looking for the first word alone also catches a message that quotes just part of the value.
  EXPECT_EQ(sent.error().message.find("token"), std::string::npos) << "a header value must never be echoed";
}

}  // namespace
}  // namespace tolvo::http
