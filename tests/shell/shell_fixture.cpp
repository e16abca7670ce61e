/*
 * Gives each test its own shell on the embedded test pages and turns asynchronous page scripts
 * into blocking calls. SetUp() makes a fresh data folder and start() builds the application on it,
 * wiring its callbacks to the vectors that tests inspect. open() creates a window and pumps the
 * main loop until its page is complete; eval() then goes through evaluate(), which pumps until
 * WebKit calls evaluated() with the outcome. TearDown() must end the application before it removes
 * the folder.
 */
#include "tests/shell/shell_fixture.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "build_config.hpp"

namespace tolvo::shell::packs {
AssetPack test_pages();
}

namespace tolvo::shell::testing {

namespace {

// Carries one script's outcome from evaluated() to evaluate(); done is set last, since it is what
// the waiting loop looks at.
struct Evaluation {
  bool done = false;
  Result<std::string, std::string> result = Err(std::string("no answer"));
};

void evaluated(GObject* view, GAsyncResult* async, gpointer data) {
  auto* evaluation = static_cast<Evaluation*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), async, &error);
  // A script that threw gives no value, and the text of the exception arrives in error.
  if (!value) {
    evaluation->result = Err(std::string(error ? error->message : "script failed"));
    if (error) g_error_free(error);
  } else {
    // A body that returns nothing comes back as undefined without quotes, unlike the string
    // 'undefined', which keeps its JSON quotes. The text and the value are both owned here and
    // must be released.
    gchar* text = jsc_value_is_undefined(value) ? g_strdup("undefined") : jsc_value_to_string(value);
    evaluation->result = std::string(text);
    g_free(text);
    g_object_unref(value);
  }
  evaluation->done = true;
}

}  // namespace

Result<std::string, std::string> evaluate(Window& window, const std::string& body) {
  Evaluation evaluation;
  // The body "return 'ok';" answers "ok" with its quotes, and "return 1 + 1;" answers 2. A body
  // must not end in a // comment, which would swallow the closing brackets.
  const std::string wrapped = "return JSON.stringify(await (async () => {" + body + "})());";
  // A length of -1 means the text ends at its null byte, and the null world name selects the
  // page's own world, where window.__TOLVO_SHELL__ lives.
  webkit_web_view_call_async_javascript_function(window.web_view(), wrapped.c_str(), -1, nullptr, nullptr, nullptr,
                                                 nullptr, &evaluated, &evaluation);
  if (!pump_until([&] { return evaluation.done; })) return Err(std::string("the script did not finish in time"));
  return evaluation.result;
}

namespace {

// WebKit's storage process can write a little after a shell has gone, so a test cannot always remove its
// own folder; each test sweeps what earlier runs left behind.
std::filesystem::path fresh_data_folder() {
  const auto parent = std::filesystem::temp_directory_path() / "tolvo-shell-tests";
  std::error_code ignored;
  std::filesystem::create_directories(parent, ignored);
  // Folders written to within the last ten minutes stay, because they may belong to a test running
  // at the same time.
  const auto stale = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10);
  for (const auto& entry : std::filesystem::directory_iterator(parent, ignored)) {
    if (entry.last_write_time(ignored) < stale) std::filesystem::remove_all(entry.path(), ignored);
  }
  // mkdtemp() replaces the X's in place, so it needs a writable string; an empty path tells
  // SetUp() that it failed.
  std::string pattern = (parent / "XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

void ShellTest::SetUp() {
  data_dir_ = fresh_data_folder();
  ASSERT_FALSE(data_dir_.empty());
  start();
}

void ShellTest::restart() {
  // The old shell has to go first: start() assigns app_ only after creating the new one, so both
  // would otherwise share the data folder for a while.
  app_.reset();
  start();
}

void ShellTest::start() {
  ShellConfig config;
  config.user_agent = linux_user_agent(build::product_name, build::version);
  config.website_data_dir = data_dir_ / "web";
  config.assets = AssetSource::embedded({packs::test_pages()});
  config.permissions = PermissionTable::build(build::api_origin);
  // The callbacks hold this, so the application must not outlive the fixture.
  config.open_in_browser = [this](const std::string& url) { opened_in_browser_.push_back(url); };
  config.on_page_log = [this](const PageLogLine& line) { page_log_.push_back(line); };
  config.on_warning = [this](const std::string& warning) { warnings_.push_back(warning); };
  config.dev_server_port = dev_server_port_;
  auto app = Application::create(std::move(config));
  ASSERT_TRUE(app.ok()) << app.error();
  app_ = std::move(*app);
}

void ShellTest::TearDown() {
  app_.reset();
  // WebKit's storage process may still write for a moment after the shell is gone.
  for (int attempt = 0; attempt < 20 && std::filesystem::exists(data_dir_); ++attempt) {
    std::error_code ignored;
    std::filesystem::remove_all(data_dir_, ignored);
    pump_for(std::chrono::milliseconds(100));
  }
}

Window& ShellTest::open(const std::string& label, const std::string& page) {
  WindowOptions options;
  options.label = label;
  options.title = "Tolvo Dunmo";
  options.page = page;
  return open(std::move(options));
}

Window& ShellTest::open(WindowOptions options) {
  auto window = app_->create_window(std::move(options));
  EXPECT_TRUE(window.ok()) << window.error();
  Window& opened = **window;
  EXPECT_TRUE(pump_until([&] { return !webkit_web_view_is_loading(opened.web_view()); }));
  // Module scripts run after the load event has been queued; wait for the page's own marker too.
  EXPECT_TRUE(pump_until([&] {
    auto ready = evaluate(opened, "return document.readyState === 'complete';");
    return ready.ok() && *ready == "true";
  }));
  return opened;
}

bool ShellTest::api_bundle_missing() const {
  return !AssetSource::embedded({packs::test_pages()}).load("/api-test.js").ok();
}

std::string ShellTest::eval(Window& window, const std::string& body) {
  auto result = evaluate(window, body);
  // No JSON text starts with "threw: ", so a failure or a timeout cannot pass for a script's
  // answer.
  return result.ok() ? *result : "threw: " + result.error();
}

}  // namespace tolvo::shell::testing
