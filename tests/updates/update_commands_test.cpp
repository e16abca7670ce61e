// The two commands through the command layer: arguments, the progress channel and the page's texts.
#include <gtest/gtest.h>

#include "src/updates/update_commands.hpp"
#include "tests/lib/command_fixture.hpp"
#include "tests/updates/loopback_server.hpp"
#include "tests/updates/signing_key.hpp"

namespace tolvo::testing {
namespace {

// Puts a loopback update server and a fresh signing key behind the command layer, so a test sends
// a command by name and sees just the reply and the channel messages.
class UpdateCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    if (!minisign_available()) GTEST_SKIP() << "the minisign tool is not installed";
    ASSERT_TRUE(server_.running());
    auto key = SigningKey::generate(home_.root() / "keys", "trusted");
    ASSERT_TRUE(key);
    key_.emplace(std::move(*key));
    setup_.config.endpoint = server_.url("/latest.json");
    setup_.config.public_key = key_->public_key_base64();
    // The reference for every version in these tests: 1.0.12 counts as an update, 1.0.11 does not.
    setup_.config.running_version = "1.0.11";
    setup_.config.https_only = false;
    // The context keeps a pointer to the fixture's own setup, so the commands see this
    // configuration; one test sets it to null to get the unconfigured case.
    context_.updates = &setup_;
  }

  // `package` is what gets served and `signed_bytes` is what gets signed. Passing different texts
  // gives a well-formed signature that doesn't match the download.
  void publish(const std::string& version, const std::string& package, const std::string& signed_bytes) {
    const json::Value manifest = {
        {"version", version},
        {"platforms",
         {{"linux-x86_64", {{"url", server_.url("/p.tar.gz")}, {"signature", to_base64(key_->sign(signed_bytes))}}}}}};
    server_.set("/latest.json", Route{200, {manifest.dump()}, true});
    server_.set("/p.tar.gz", Route{200, {package}, true});
  }

  // Calls with a page channel that records its messages.
  Outcome call_with_channel(std::string_view command, json::Value payload) {
    // Kept in a member because the call holds a pointer to it and the channel lookup reads it
    // again by argument name.
    payload_ = std::move(payload);
    Outcome outcome;
    // Both callbacks write into the local `outcome`, so the reply has to arrive before
    // dispatch_command returns. Each adds to `completions`, which lets a test prove that exactly
    // one reply was given.
    commands::CommandReply reply{[&outcome](std::string json) {
                                   ++outcome.completions;
                                   outcome.resolved = std::move(json);
                                 },
                                 [&outcome](std::string text) {
                                   ++outcome.completions;
                                   outcome.rejected = std::move(text);
                                 }};
    commands::CommandCall call{command, &payload_, "main"};
    call.channel = [this](std::string_view name)
        -> Result<std::function<void(const json::Value&)>, std::string> {
      // Stands in for the page's channel lookup: the prefix decides, and the id after it is not
      // read.
      if (!payload_[std::string(name)].get<std::string>().starts_with("__CHANNEL__:")) {
        return Err{std::string("invalid args `progress` for command `install_update`: expected a channel")};
      }
      // Messages are stored as dumped text, so comparisons depend on key order too, with "event"
      // first.
      return std::function<void(const json::Value&)>([this](const json::Value& m) { messages_.push_back(m.dump()); });
    };
    outcome.handled = commands::dispatch_command(context_, call, reply);
    return outcome;
  }

  LoopbackServer server_;
  std::optional<SigningKey> key_;
  updates::UpdateSetup setup_;
  json::Value payload_;
  std::vector<std::string> messages_;
};

TEST_F(UpdateCommandTest, CheckRepliesWithTheVersionOrNull) {
  publish("1.0.12", "pkg", "pkg");
  auto outcome = call_with_channel("check_update", json::Value::object());
  // The reply is JSON text, so a version comes with its quotes, while no update is a bare null.
  EXPECT_EQ(outcome.resolved, "\"1.0.12\"") << outcome.rejected.value_or("");
  publish("1.0.11", "pkg", "pkg");
  outcome = call_with_channel("check_update", json::Value::object());
  EXPECT_EQ(outcome.resolved, "null");
  // Still 1.0.11 on the server: installing with nothing offered resolves to null as well, and the
  // channel stays silent.
  outcome = call_with_channel("install_update", {{"progress", "__CHANNEL__:7"}});
  EXPECT_EQ(outcome.resolved, "null");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(UpdateCommandTest, ARefusedSignatureReachesThePageAfterTheMessages) {
  LogWatch log;
  // "the package" is 11 bytes and is served in one piece, hence a total of 11 and a single
  // progress message of 11. The signature covers other bytes, so the refusal comes only after
  // "installing".
  publish("1.0.12", "the package", "another package");
  const auto outcome = call_with_channel("install_update", {{"progress", "__CHANNEL__:7"}});
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(outcome.rejected,
            "This update can't install by itself. Download it from tolvodunmo.app. (E_UPDATE_SIGNATURE)");
  EXPECT_EQ(messages_, (std::vector<std::string>{R"({"event":"started","total":11})",
                                                 R"({"event":"progress","downloaded":11})",
                                                 R"({"event":"installing"})"}));
  // The page gets a general text; the exact reason is expected in the log only.
  bool logged = false;
  for (const auto& record : log.records()) {
    logged |= record.message.find("update signature rejected: the signature does not match the package") !=
              std::string::npos;
  }
  EXPECT_TRUE(logged);
}

TEST_F(UpdateCommandTest, ArgumentAndSetupFailures) {
  auto outcome = call_with_channel("install_update", {{"progress", "not a channel"}});
  EXPECT_EQ(outcome.rejected, "invalid args `progress` for command `install_update`: expected a channel");
  // A number fails at the conversion to a string, before the prefix test, so only the beginning of
  // the error text is compared.
  outcome = call_with_channel("install_update", {{"progress", 5}});
  ASSERT_TRUE(outcome.rejected);
  EXPECT_TRUE(outcome.rejected->starts_with("invalid args `progress` for command `install_update`"));

  // Without an update setup both commands must answer with the general runtime error, even though
  // the channel argument is well formed.
  context_.updates = nullptr;
  for (std::string_view name : {"check_update", "install_update"}) {
    outcome = call_with_channel(name, {{"progress", "__CHANNEL__:1"}});
    EXPECT_EQ(outcome.rejected, "Something went wrong. Try again. (E_RUNTIME)") << name;
  }
}

}  // namespace
}  // namespace tolvo::testing
