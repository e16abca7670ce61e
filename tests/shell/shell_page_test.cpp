// What every served page gets: the app origin, the content security policy, a frozen base prototype,
// navigation kept on the app origin, and website data that outlives the process.
#include <webkit2/webkit2.h>

#include <fstream>
#include <sstream>

#include "build_config.hpp"
#include "tests/shell/shell_fixture.hpp"

namespace tolvo::shell::testing {
namespace {

using namespace std::chrono_literals;

using ServedPage = ShellTest;

TEST_F(ServedPage, ComesFromTheAppOriginAsASecureContext) {
  Window& main = open("main");
  EXPECT_EQ(main.url(), "tolvo-app://localhost/index.html");
  // The script's return value comes back as JSON text, so a string carries its own quotes in the
  // expected value, while the boolean below is a bare true. The window's url() above is a plain
  // string.
  EXPECT_EQ(eval(main, "return location.origin;"), "\"tolvo-app://localhost\"");
  // Browsers offer crypto.subtle only in a secure context, so a custom scheme that is not
  // registered as secure would lose hashing as well as the flag.
  EXPECT_EQ(eval(main, "return window.isSecureContext && typeof crypto.subtle.digest === 'function';"), "true");
}

TEST_F(ServedPage, RunsHashedInlineScriptsOnlyWhileInlineStylesApply) {
  Window& main = open("main");
  // This test only reads the three flags, so they have to come from the page's own load. A script
  // the policy blocks leaves its flag undefined, which is why the next two lines check for
  // undefined and not for false.
  EXPECT_EQ(eval(main, "return window.hashedInlineRan === true;"), "true");
  EXPECT_EQ(eval(main, "return window.unhashedInlineRan === undefined;"), "true");
  EXPECT_EQ(eval(main, "return window.inlineHandlerRan === undefined;"), "true");
  // The computed style is what the engine applied. Reading the attribute back would give its text
  // even if the policy had dropped the style.
  EXPECT_EQ(eval(main, "return getComputedStyle(document.getElementById('styled-by-attribute')).color;"),
            "\"rgb(200, 100, 50)\"");
  EXPECT_EQ(eval(main, "return getComputedStyle(document.getElementById('styled-by-sheet')).color;"),
            "\"rgb(10, 20, 30)\"");
  // Styles that page code sets at run time apply too.
  EXPECT_EQ(eval(main, R"(const p = document.getElementById('styled-by-sheet');
                          p.style.color = 'rgb(1, 2, 3)';
                          return getComputedStyle(p).color;)"),
            "\"rgb(1, 2, 3)\"");
}

TEST_F(ServedPage, RefusesScriptsAndImagesFromOtherOrigins) {
  Window& main = open("main");
  // The machine has no network, so what tells refused from allowed is the policy's violation report.
  const std::string load = R"(return await new Promise((resolve) => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
      const element = document.createElement('%TAG%');
      element.src = '%URL%';
      element.onerror = element.onload = () => setTimeout(() => resolve(violations), 50);
      document.body.appendChild(element);
    });)";
  // Fills the template and returns the reported directives as JSON. Both placeholders are five
  // characters long, which is the 5 in each replace; a renamed placeholder needs a new count.
  // Listeners from earlier calls stay on the document, but each pushes to its own array, so a
  // later violation cannot change a result already returned.
  auto violations = [&](const std::string& tag, const std::string& url) {
    std::string body = load;
    body.replace(body.find("%TAG%"), 5, tag);
    body.replace(body.find("%URL%"), 5, url);
    return eval(main, body);
  };
  EXPECT_EQ(violations("script", "https://example.com/x.js"), R"(["script-src-elem"])");
  EXPECT_EQ(violations("img", "https://example.com/x.png"), R"(["img-src"])");
  // An empty list means that the policy raised no objection, not that the image loaded. Without a
  // network the element fires its error event, and that settles the promise just as a load would.
  EXPECT_EQ(violations("img", std::string(build::discord_cdn_origin) + "/icons/1/a.png"), "[]");
  EXPECT_EQ(violations("img", "https://t3.rbxcdn.com/a.png"), "[]");
  EXPECT_EQ(violations("img", "data:image/png;base64,iVBORw0KGgo="), "[]");
  // A policy that does not allow eval makes the page's own eval throw, and the catch turns that
  // into a value that can be compared.
  EXPECT_EQ(eval(main, "try { eval('1'); return 'ran'; } catch (e) { return e.name; }"), "\"EvalError\"");

  // Does the same for fetch. A refusal by the policy and a missing network both reject the fetch,
  // so the rejection is swallowed and only the directive list tells them apart. The 50 ms wait
  // lets a late report arrive before the list is returned.
  auto fetch_violations = [&](const std::string& url) {
    return eval(main, R"(const violations = [];
                         document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
                         try { await fetch(')" + url + R"('); } catch (e) {}
                         await new Promise((resolve) => setTimeout(resolve, 50));
                         return violations;)");
  };
  EXPECT_EQ(fetch_violations("https://example.com/data"), R"(["connect-src"])");
  EXPECT_EQ(fetch_violations(std::string(build::api_origin) + "/v1/me/account"), "[]");
}

TEST_F(ServedPage, HasItsBasePrototypeFrozenBeforeItsScriptsRun) {
  Window& main = open("main");
  // A check made from here would run after the page's scripts and could not show the order, so the
  // test reads what the page noted earlier.
  EXPECT_EQ(eval(main, "return window.prototypeFrozenAtStart;"), "true");
  // Outside strict mode, a write to a frozen object is ignored without an error, so the effect is
  // looked for on a fresh object. The strict case below has to throw instead.
  EXPECT_EQ(eval(main, "Object.prototype.polluted = 1; return ({}).polluted === undefined;"), "true");
  EXPECT_EQ(eval(main, "'use strict'; try { Object.prototype.x = 1; return 'added'; } catch (e) { return e.name; }"),
            "\"TypeError\"");
}

TEST_F(ServedPage, StaysOnTheAppOriginAndHandsSecureLinksToTheBrowser) {
  Window& main = open("main");
  eval(main, "location.href = 'https://example.com/page?q=1'; return null;");
  // The navigation is handled in the main loop after the script has returned, so the test pumps
  // until the address is recorded. It asserts because front() on an empty list is undefined.
  ASSERT_TRUE(pump_until([&] { return !opened_in_browser_.empty(); }, 5s));
  EXPECT_EQ(opened_in_browser_.front(), "https://example.com/page?q=1");

  // Windows that scripts open on their own are refused before they reach the policy.
  eval(main, "window.open('https://example.org/other', '_blank'); return null;");

  eval(main, "location.href = 'file:///etc/passwd'; return null;");
  eval(main, "location.href = 'http://example.com/'; return null;");
  // A refusal gives no signal to wait for, so the loop runs for a fixed half second. The count of
  // one below then covers the window.open call and both navigations above.
  pump_for(500ms);
  EXPECT_EQ(opened_in_browser_.size(), 1u);
  EXPECT_EQ(main.url(), "tolvo-app://localhost/index.html");
}

TEST_F(ServedPage, AnswersMissingFilesWithNotFound) {
  Window& main = open("main");
  // The fetch resolves with a status instead of rejecting, so page code can tell a missing file
  // from a failed request.
  EXPECT_EQ(eval(main, "return (await fetch('/nothing-here.js')).status;"), "404");
  EXPECT_EQ(eval(main, R"(const r = await fetch('/index.html');
                          return [r.status, r.headers.get('content-type'),
                                  r.headers.get('content-security-policy').includes("style-src 'self' 'unsafe-inline'")];)"),
            "[200,\"text/html; charset=utf-8\",true]");
}

TEST_F(ServedPage, SharesLocalStorageBetweenWindowsWithStorageEvents) {
  Window& main = open("main");
  Window& overlay = open("overlay");
  // The browser sends storage events to the other documents of an origin, not to the one that
  // wrote. The overlay therefore listens while main writes, and its listener has to be in place
  // before the write.
  eval(overlay, "window.seen = []; addEventListener('storage', (e) => window.seen.push(e.key + '=' + e.newValue)); return null;");
  eval(main, "localStorage.setItem('tolvo.test', 'shared'); return null;");
  ASSERT_TRUE(pump_until([&] { return eval(overlay, "return window.seen.length;") == "1"; }, 5s));
  EXPECT_EQ(eval(overlay, "return window.seen[0];"), "\"tolvo.test=shared\"");
  EXPECT_EQ(eval(overlay, "return localStorage.getItem('tolvo.test');"), "\"shared\"");
}

TEST_F(ServedPage, KeepsLocalStorageAcrossRuns) {
  Window& first = open("main");
  eval(first, "localStorage.setItem('tolvo.session', 'kept'); return null;");
  restart();
  ASSERT_TRUE(app_);
  // The page is opened anew and the reference from before the restart is not used again, so the
  // value read next can only come from storage that was kept.
  Window& second = open("main");
  EXPECT_EQ(eval(second, "return localStorage.getItem('tolvo.session');"), "\"kept\"");
  EXPECT_TRUE(std::filesystem::exists(data_dir_ / "web" / "data"));
}


// The isolation frame's page as the program serves it, under its content policy: the hook it runs is the
// file the allowlist's cases are checked against, so the two cannot drift apart.
TEST_F(ServedPage, TheIsolationPageRunsTheAllowlistTheCasesCheck) {
  // A file that cannot be opened leaves the stream empty, and the assertion below stops the test
  // before an empty list could pass as agreement.
  std::ifstream in(TOLVO_ALLOWLIST_CASES);
  std::stringstream cases;
  cases << in.rdbuf();
  ASSERT_FALSE(cases.str().empty());
  Window& frame = open("isolation", "/isolation/index.html");
  EXPECT_EQ(eval(frame, "return document.title;"), "\"Tolvo Dunmo isolation\"");
  // The JSON text is spliced in as a script expression. JSON cannot hold NaN, the infinities or
  // undefined, so a case writes {"$special": "NaN"} and decode puts the real value back at any
  // depth. A case without a payload key sends a message without one, which differs from an
  // undefined payload. The hook refuses by returning the cmd "blocked". The result lists the names
  // of the cases whose verdict differs, and a missing hook returns "no hook", which fails the
  // comparison too.
  const std::string disagreeing = eval(frame, "const { cases } = " + cases.str() + R"(;
      const specials = { NaN: NaN, Infinity: Infinity, "-Infinity": -Infinity, undefined: undefined };
      const decode = (value) => Array.isArray(value) ? value.map(decode)
          : value !== null && typeof value === "object"
            ? ("$special" in value ? specials[value.$special]
                                   : Object.fromEntries(Object.entries(value).map(([k, v]) => [k, decode(v)])))
            : value;
      if (typeof IpcAllowlist !== "function") return "no hook";
      return cases.filter((c) => {
        const message = "payload" in c ? { cmd: c.cmd, payload: decode(c.payload) } : { cmd: c.cmd };
        return (IpcAllowlist(message).cmd !== "blocked") !== c.allowed;
      }).map((c) => c.name);)");
  EXPECT_EQ(disagreeing, "[]");
}

}  // namespace
}  // namespace tolvo::shell::testing
