/*
 * Connects the page-facing commands to one FetchEngine. A page first calls fetch, which checks the
 * request and answers with an id; send then starts the transfer and answers with the head, and
 * read_body is called repeatedly until a chunk says it is done. The engine is started by the first
 * fetch that passes the scope check. Requests are tied to a page's label and generation, and a
 * sweep drops those whose page is gone, both on incoming commands and from a timer that runs while
 * requests remain.
 */
#include "platform/shell/plugins/http_plugin.hpp"

#include <glib.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "build_config.hpp"
#include "platform/shell/gtk/application.hpp"
#include "platform/shell/plugins/fetch_engine.hpp"

namespace tolvo::shell {
namespace {

constexpr std::string_view fetch_command = "plugin:http|fetch";

// JSON strings hold text, while a body can be any bytes, so chunks travel encoded. GLib allocates
// the result, which is copied and then released with g_free.
std::string base64(const std::string& bytes) {
  if (bytes.empty()) return {};
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string text(encoded);
  g_free(encoded);
  return text;
}

// The range is tested on the 64-bit value before narrowing; otherwise 4294967296 would wrap to 0
// and name a different request.
Result<std::uint32_t, std::string> request_id(const Invocation& call) {
  const auto rid = call.payload.find("rid");
  if (rid == call.payload.end() || !rid->is_number_integer() || rid->get<std::int64_t>() < 0 ||
      rid->get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return Err("invalid args `rid` for command `" + call.command + "`: expected a request id");
  }
  return static_cast<std::uint32_t>(rid->get<std::int64_t>());
}

// Headers become a list of [name, value] arrays rather than an object, so repeated names such as
// Set-Cookie all survive in order.
json::Value head_record(const FetchHead& head, std::uint32_t rid) {
  json::Value headers = json::Value::array();
  for (const auto& [name, value] : head.headers) headers.push_back(json::Value::array({name, value}));
  json::Value record = json::Value::object();
  record["status"] = head.status;
  record["statusText"] = head.status_text;
  record["url"] = head.url;
  record["headers"] = std::move(headers);
  record["rid"] = rid;
  return record;
}

json::Value chunk_record(const BodyChunk& chunk) {
  json::Value record = json::Value::object();
  record["data"] = base64(chunk.bytes);
  record["done"] = chunk.done;
  return record;
}

// Owned by the command handlers; lives as long as the bridge.
class HttpPlugin {
 public:
  HttpPlugin(Application& app, std::string user_agent) : app_(app), user_agent_(std::move(user_agent)) {}
  // The timer holds a raw pointer to this object, so it must be gone before the members are
  // destroyed.
  ~HttpPlugin() {
    if (sweep_source_) g_source_remove(sweep_source_);
  }
  HttpPlugin(const HttpPlugin&) = delete;
  HttpPlugin& operator=(const HttpPlugin&) = delete;

  void fetch(const Invocation& call, Responder reply) {
    const auto config = call.payload.find("clientConfig");
    if (config == call.payload.end()) return reply.reject("invalid args `clientConfig` for command `" + call.command + "`");
    auto request = parse_client_config(*config);
    if (!request) return reply.reject(request.error());
    // Both the text as given and as libcurl reads it must be in scope, so parser differences cannot widen it.
    auto normalized = normalized_url(request->url);
    const auto& permissions = app_.bridge().permissions();
    if (!normalized || !permissions.allows_url(fetch_command, call.page.label, request->url) ||
        !permissions.allows_url(fetch_command, call.page.label, *normalized)) {
      // Wiping clears only the headers, so the url is still there for the message.
      wipe_headers(*request);
      return reply.reject("url not allowed on the configured scope: " + request->url);
    }
    // From here on the request carries the form libcurl produced, one of the two that were just
    // checked.
    request->url = std::move(*normalized);
    auto engine = running_engine();
    if (!engine) {
      wipe_headers(*request);
      return reply.reject(engine.error());
    }
    sweep();
    auto rid = (*engine)->create(call.page, std::move(*request));
    if (!rid) return reply.reject(rid.error());
    // Started only after a request exists; otherwise the timer could find nothing and stop at
    // once.
    keep_sweeping();
    reply.resolve(*rid);
  }

  void send(const Invocation& call, Responder reply) {
    auto rid = known_request(call);
    if (!rid) return reply.reject(rid.error());
    // std::function needs a callable that can be copied, and the shared pointer makes the captured
    // Responder fit that. It also keeps the reply alive until the engine calls back, possibly on
    // its own thread.
    auto shared = std::make_shared<Responder>(std::move(reply));
    engine_->send(call.page, *rid, [shared, rid = *rid](Result<FetchHead, std::string> head) {
      if (!head) return shared->reject(head.error());
      shared->resolve(head_record(*head, rid));
    });
  }

  void read_body(const Invocation& call, Responder reply) {
    auto rid = known_request(call);
    if (!rid) return reply.reject(rid.error());
    auto shared = std::make_shared<Responder>(std::move(reply));
    engine_->read(call.page, *rid, [shared](Result<BodyChunk, std::string> chunk) {
      if (!chunk) return shared->reject(chunk.error());
      shared->resolve(chunk_record(*chunk));
    });
  }

  // Resolves even when no engine runs or the id is unknown, so cancelling twice is harmless to the
  // page. It skips the sweep, since it only removes a request.
  void cancel(const Invocation& call, Responder reply) {
    auto rid = request_id(call);
    if (!rid) return reply.reject(rid.error());
    if (engine_) engine_->cancel(call.page, *rid);
    reply.resolve(nullptr);
  }

 private:
  // A failed start leaves engine_ empty, so the next fetch tries again. Loopback routing is read
  // from the environment in test builds only.
  Result<FetchEngine*, std::string> running_engine() {
    if (engine_) return engine_.get();
    FetchEngineOptions options;
    options.user_agent = user_agent_;
    if constexpr (build::test_build) {
      auto routing = http::loopback_routing_from_environment();
      if (!routing) return Err(routing.error());
      options.routing = std::move(*routing);
    }
    auto engine = FetchEngine::start(std::move(options));
    if (!engine) return Err(engine.error());
    engine_ = std::move(*engine);
    return engine_.get();
  }

  // Checks the id's form and that an engine exists, not that the id is registered; the engine
  // matches id and owner itself. Callers rely on success meaning engine_ is set.
  Result<std::uint32_t, std::string> known_request(const Invocation& call) {
    auto rid = request_id(call);
    if (!rid) return rid;
    if (!engine_) return Err("no request with id " + std::to_string(*rid));
    sweep();
    return rid;
  }

  // Requests of a page that was reloaded or whose window closed are aborted.
  void sweep() {
    if (!engine_) return;
    engine_->drop_unless([this](const PageRef& owner) {
      for (const auto& page : app_.pages(&owner.label)) {
        if (page.generation == owner.generation) return true;
      }
      return false;
    });
  }

  void keep_sweeping() {
    if (sweep_source_) return;
    sweep_source_ = g_timeout_add_seconds(1, &HttpPlugin::on_sweep, this);
  }

  // engine_ is set here, because the timer starts only after a successful create. The id is zeroed
  // before removal so that the destructor does not remove a finished source and the next fetch can
  // start a new timer.
  static gboolean on_sweep(gpointer self) {
    auto* plugin = static_cast<HttpPlugin*>(self);
    plugin->sweep();
    if (plugin->engine_->request_count() > 0) return G_SOURCE_CONTINUE;
    plugin->sweep_source_ = 0;
    return G_SOURCE_REMOVE;
  }

  Application& app_;
  std::string user_agent_;
  std::unique_ptr<FetchEngine> engine_;
  guint sweep_source_ = 0;
};

}  // namespace

void register_http_plugin(Application& app, std::string user_agent) {
  // Each handler copies the shared pointer, so the plugin lives until the last handler is
  // destroyed. Both cancel commands share one method, since the engine aborts a request at any
  // stage.
  auto plugin = std::make_shared<HttpPlugin>(app, std::move(user_agent));
  using Method = void (HttpPlugin::*)(const Invocation&, Responder);
  const std::pair<const char*, Method> commands[] = {
      {"plugin:http|fetch", &HttpPlugin::fetch},
      {"plugin:http|fetch_send", &HttpPlugin::send},
      {"plugin:http|fetch_read_body", &HttpPlugin::read_body},
      {"plugin:http|fetch_cancel", &HttpPlugin::cancel},
      {"plugin:http|fetch_cancel_body", &HttpPlugin::cancel},
  };
  for (const auto& [name, method] : commands) {
    app.bridge().add_plugin_command(name, [plugin, method](const Invocation& call, Responder reply) {
      ((*plugin).*method)(call, std::move(reply));
    });
  }
}

}  // namespace tolvo::shell
