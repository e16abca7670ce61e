// Commands, refusals, channels, events and the plugins, from page scripts to native handlers and back.
#include <thread>

#include "tests/shell/shell_fixture.hpp"

namespace tolvo::shell::testing {
namespace {

using namespace std::chrono_literals;

// Registers four sample commands on the shell's bridge: snapshot and resize_panel with
// add_command, history and install_update with add_async_command, whose handlers run off the main
// thread. Tests call them by name from page scripts through eval().
class Bridge : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // A failed assertion in the base SetUp() only returns from that function, so app_ can still be
    // null here.
    if (!app_) return;
    app_->bridge().add_command("snapshot", [](const Invocation& call, Responder reply) {
      reply.resolve(json::Value{{"window", call.page.label}, {"version", "1.0.11"}});
    });
    app_->bridge().add_async_command("history", [this](const Invocation&, Responder reply) {
      worker_thread_ = std::this_thread::get_id();
      reply.resolve_json(R"([{"id":"builderman"}])");
    });
    app_->bridge().add_command("resize_panel", [](const Invocation&, Responder reply) {
      reply.reject("Something went wrong. Try again. (E_RUNTIME)");
    });
    app_->bridge().add_async_command("install_update", [](const Invocation& call, Responder reply) {
      // The channel comes from the call's progress argument; anything else there rejects the call
      // with the error text that channel() gives. The five messages are sent before resolve(), so
      // a page that awaits the reply has seen them by then.
      auto channel = call.channel("progress");
      if (!channel) return reply.reject(channel.error());
      channel->send(json::Value{{"event", "started"}, {"total", 30}});
      for (int downloaded : {10, 20, 30}) channel->send(json::Value{{"event", "progress"}, {"downloaded", downloaded}});
      channel->send(json::Value{{"event", "installing"}});
      reply.resolve(nullptr);
    });
  }

  // Written by the history handler on its own thread. A test reads it only after eval() has
  // returned that command's reply, so the write is already done.
  std::thread::id worker_thread_;
};

TEST_F(Bridge, InvokeRoundTripsOnTheMainThreadAndOnWorkers) {
  Window& main = open("main");
  EXPECT_EQ(eval(main, "return await window.__TOLVO_SHELL__.invoke('snapshot', {});"),
            R"({"window":"main","version":"1.0.11"})");
  // resolve_json() takes text that is already JSON, and the page receives it as a parsed value;
  // eval() then turns it back into the same text.
  EXPECT_EQ(eval(main, "return await window.__TOLVO_SHELL__.invoke('history');"), R"([{"id":"builderman"}])");
  EXPECT_NE(worker_thread_, std::this_thread::get_id());
  // The page catches the rejection as a plain string, and eval() answers JSON, hence the extra
  // quotes around the expected text.
  EXPECT_EQ(eval(main, "try { await window.__TOLVO_SHELL__.invoke('resize_panel', {height: 90}); } catch (e) { return e; }"),
            "\"Something went wrong. Try again. (E_RUNTIME)\"");
}

TEST_F(Bridge, RefusedCallsRejectAsUnknownCommands) {
  Window& main = open("main");
  const std::string call = "try { await window.__TOLVO_SHELL__.invoke(%s); return 'resolved'; } catch (e) { return e; }";
  // Puts args in place of the two characters %s and answers what the page caught, or 'resolved' if
  // the call went through.
  auto refused = [&](const std::string& args) {
    std::string body = call;
    body.replace(body.find("%s"), 2, args);
    return eval(main, body);
  };
  // The five refusals share one text: an unlisted name, a field snapshot does not take, a name
  // that JavaScript objects inherit, a command that is not a string, and a height of the wrong
  // type. With the number 90 the same resize_panel call reaches its handler, as the round-trip
  // test shows.
  EXPECT_EQ(refused("'eval', {}"), "\"Command blocked not found\"");
  EXPECT_EQ(refused("'snapshot', {x: 1}"), "\"Command blocked not found\"");
  EXPECT_EQ(refused("'toString', {}"), "\"Command blocked not found\"");
  EXPECT_EQ(refused("5, {}"), "\"Command blocked not found\"");
  EXPECT_EQ(refused("'resize_panel', {height: '90'}"), "\"Command blocked not found\"");
  // Allowed by the allowlist, but nothing registered it.
  EXPECT_EQ(refused("'quit_app', {}"), "\"Command quit_app not found\"");
}

TEST_F(Bridge, PageScriptsCannotReachTheNativeHandlerOrReplaceTheBridge) {
  Window& main = open("main");
  EXPECT_EQ(eval(main, "return typeof window.webkit === 'undefined' || window.webkit.messageHandlers.tolvoIpc === undefined;"),
            "true");
  // Each assignment has its own try because writing to a locked property throws in strict mode and
  // is ignored otherwise; the test accepts either, as long as the object and its invoke stay the
  // same.
  EXPECT_EQ(eval(main, R"(const before = window.__TOLVO_SHELL__;
                          try { window.__TOLVO_SHELL__ = {}; } catch (e) {}
                          try { window.__TOLVO_SHELL__.invoke = null; } catch (e) {}
                          return window.__TOLVO_SHELL__ === before && typeof before.invoke === 'function';)"),
            "true");
  // A message dispatched by hand still passes the allowlist.
  EXPECT_EQ(eval(main, R"(return await new Promise((resolve) => {
                            const id = window.__TOLVO_SHELL__.register(resolve, true);
                            document.dispatchEvent(new CustomEvent('tolvo-shell:message', {detail: JSON.stringify(
                              {cmd: 'snapshot', callback: id, error: id, payload: {extra: true}})}));
                          });)"),
            "\"Command blocked not found\"");
}

// Permissions depend on the window's label: panel may ask is_maximized but not close. The last
// panel check confirms that the refused close left the window in place.
TEST_F(Bridge, RefusedPluginCallsRejectWithTheAclText) {
  Window& panel = open("panel");
  EXPECT_EQ(eval(panel, "try { await window.__TOLVO_SHELL__.invoke('plugin:window|close'); } catch (e) { return e; }"),
            "\"Command plugin:window|close not allowed by ACL\"");
  EXPECT_EQ(eval(panel, "try { await window.__TOLVO_SHELL__.invoke('plugin:clipboard-manager|write_text', {text: 'x'}); } catch (e) { return e; }"),
            "\"Command plugin:clipboard-manager|write_text not allowed by ACL\"");
  EXPECT_EQ(eval(panel, "return await window.__TOLVO_SHELL__.invoke('plugin:window|is_maximized');"), "false");
  EXPECT_NE(app_->window("panel"), nullptr);

  Window& main = open("main");
  EXPECT_EQ(eval(main, "try { await window.__TOLVO_SHELL__.invoke('plugin:window|set_focus'); } catch (e) { return e; }"),
            "\"Command plugin:window|set_focus not allowed by ACL\"");
  // This refusal is about a missing argument and not about the ACL, so the two kinds can be told
  // apart by their text.
  EXPECT_EQ(eval(main, "try { await window.__TOLVO_SHELL__.invoke('plugin:http|fetch', {}); } catch (e) { return e; }"),
            "\"invalid args `clientConfig` for command `plugin:http|fetch`\"");
}

TEST_F(Bridge, EventsReachOneWindowOrAll) {
  Window& main = open("main");
  Window& overlay = open("overlay");
  app_->bridge().emit_to("overlay", "test://ping", json::Value{{"n", 1}});
  ASSERT_TRUE(pump_until([&] { return eval(overlay, "return window.received.length;") == "1"; }, 5s));
  EXPECT_EQ(eval(overlay, "return window.received[0];"), R"({"event":"test://ping","payload":{"n":1}})");
  // Overlay already has its copy; the extra 200 ms gives a stray delivery to main time to show up
  // before the count of 0 is checked.
  pump_for(200ms);
  EXPECT_EQ(eval(main, "return window.received.length;"), "0");

  app_->bridge().emit("test://ping", json::Value(2));
  ASSERT_TRUE(pump_until([&] { return eval(main, "return window.received.length;") == "1"; }, 5s));
  // Overlay counts 2 because it keeps the earlier targeted event, while main has just the
  // broadcast one.
  ASSERT_TRUE(pump_until([&] { return eval(overlay, "return window.received.length;") == "2"; }, 5s));
}

TEST_F(Bridge, ReplyForAReloadedPageIsDropped) {
  Window& main = open("main");
  // The handler moves its Responder in here and returns without answering, so the call stays open
  // until the test resolves it after the reload.
  std::optional<Responder> held;
  app_->bridge().add_command("hold_overlay", [&](const Invocation&, Responder reply) { held.emplace(std::move(reply)); });
  // The script does not await invoke(): eval() would otherwise wait for a reply that is being held
  // back.
  eval(main, "window.late = 'pending'; window.__TOLVO_SHELL__.invoke('hold_overlay').then(() => { window.late = 'answered'; }); return null;");
  ASSERT_TRUE(pump_until([&] { return held.has_value(); }, 5s));
  main.load("/index.html");
  // Loading is asynchronous. The old page had set window.late, so finding it undefined in a
  // complete document shows that the new page is in place.
  ASSERT_TRUE(pump_until([&] { return eval(main, "return window.late === undefined && document.readyState === 'complete';") == "true"; }, 5s));
  // A marker in the new page: a reply that got through to the old callback would have turned it
  // into 'answered'.
  eval(main, "window.late = 'reloaded'; return null;");
  held->resolve(nullptr);
  pump_for(300ms);
  EXPECT_EQ(eval(main, "return window.late;"), "\"reloaded\"");
}

// The page-side API (TypeScript, bundled for the test page).
class PageApi : public Bridge {
 protected:
  void SetUp() override {
    Bridge::SetUp();
    // A skip raised in SetUp() keeps the test body from running, so tests here may use shellApi
    // without checking for it.
    if (api_bundle_missing()) GTEST_SKIP() << "the page-side API bundle was not built: esbuild is missing from web/node_modules";
  }
};

TEST_F(PageApi, ChannelsDeliverEveryMessageInOrderBeforeTheReply) {
  Window& main = open("main");
  // Each message is noted as its event name plus downloaded, if present: {event: 'progress',
  // downloaded: 10} becomes progress10, while started shows no number because its field is total.
  EXPECT_EQ(eval(main, R"(const seen = [];
                          const channel = new shellApi.Channel((m) => seen.push(m.event + (m.downloaded ?? '')));
                          await shellApi.invoke('install_update', {progress: channel});
                          return seen;)"),
            R"(["started","progress10","progress20","progress30","installing"])");
  EXPECT_EQ(eval(main, "try { await shellApi.invoke('install_update', {progress: 'nope'}); } catch (e) { return e; }"),
            "\"invalid args `progress` for command `install_update`: expected a channel\"");
}

TEST_F(PageApi, EmitToReachesOnlyTheNamedWindow) {
  Window& main = open("main");
  Window& overlay = open("overlay");
  // listen() is awaited in both windows before anything is sent, so neither can miss the event for
  // want of a listener.
  eval(main, "window.opened = []; await shellApi.listen('tolvo://open-player', (e) => window.opened.push(e.payload)); return null;");
  eval(overlay, "window.opened = []; await shellApi.listen('tolvo://open-player', (e) => window.opened.push(e.payload)); return null;");
  EXPECT_EQ(eval(overlay, "await shellApi.emitTo('main', 'tolvo://open-player', {username: 'builderman', id: 156}); return 'sent';"),
            "\"sent\"");
  ASSERT_TRUE(pump_until([&] { return eval(main, "return window.opened.length;") == "1"; }, 5s));
  EXPECT_EQ(eval(main, "return window.opened[0];"), R"({"username":"builderman","id":156})");
  // Overlay sent the event and listens for the same name, yet gets no copy of it.
  EXPECT_EQ(eval(overlay, "return window.opened.length;"), "0");
  EXPECT_EQ(eval(main, "try { await shellApi.emit('bad name!', 1); } catch (e) { return e; }"),
            "\"invalid event name: use letters, digits, '-', '/', ':' and '_'\"");
}

TEST_F(PageApi, CurrentWindowOperationsAndEvents) {
  Window& main = open("main");
  EXPECT_EQ(eval(main, "return shellApi.getCurrentWindow().label;"), "\"main\"");
  EXPECT_EQ(eval(main, "return await shellApi.getCurrentWindow().isMaximized();"), "false");
  eval(main, "window.sizes = []; await shellApi.getCurrentWindow().onResized((e) => window.sizes.push(e.payload)); return null;");
  main.set_size({1000, 700});
  // The resize reaches the page later and may come with other sizes, so any entry of 1000 by 700
  // will do.
  ASSERT_TRUE(pump_until([&] { return eval(main, "return window.sizes.some((s) => s.width === 1000 && s.height === 700);") == "true"; }, 5s));
  EXPECT_EQ(eval(main, "await shellApi.getCurrentWindow().minimize(); return 'ok';"), "\"ok\"");

  Window& overlay = open("overlay");
  EXPECT_EQ(eval(overlay, "try { await shellApi.getCurrentWindow().close(); } catch (e) { return e; }"),
            "\"Command plugin:window|close not allowed by ACL\"");
  EXPECT_EQ(eval(overlay, "await shellApi.getCurrentWindow().setFocus(); return 'ok';"), "\"ok\"");
}

TEST_F(PageApi, LogLinesReachTheCallerAndDeepLinksAreAnswered) {
  Window& main = open("main");
  EXPECT_EQ(eval(main, "await shellApi.log.warn('[notice] Sign-in didn\\'t finish'); return 'ok';"), "\"ok\"");
  // The page awaited the log call, so the line has passed through on_page_log into page_log_
  // before eval() returns, with no further pumping.
  ASSERT_EQ(page_log_.size(), 1u);
  EXPECT_EQ(page_log_[0].label, "main");
  EXPECT_EQ(page_log_[0].level, PageLogLevel::warn);
  EXPECT_EQ(page_log_[0].message, "[notice] Sign-in didn't finish");

  // With no links set the page gets null and not an empty list; the same call answers the list
  // once the shell has been given one.
  EXPECT_EQ(eval(main, "return await shellApi.deepLink.getCurrent();"), "null");
  app_->set_current_deep_links({"tolvo://auth?ticket=abc"});
  EXPECT_EQ(eval(main, "return await shellApi.deepLink.getCurrent();"), R"(["tolvo://auth?ticket=abc"])");
  Window& panel = open("panel");
  EXPECT_EQ(eval(panel, "try { await shellApi.deepLink.getCurrent(); } catch (e) { return e; }"),
            "\"Command plugin:deep-link|get_current not allowed by ACL\"");
}

}  // namespace
}  // namespace tolvo::shell::testing
