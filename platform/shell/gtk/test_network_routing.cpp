#include "platform/shell/gtk/test_network_routing.hpp"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "build_config.hpp"
#include "platform/http/test_routing.hpp"

// Stops the compile if this source ends up in a build that is not a test build.
static_assert(tolvo::build::test_build, "page loads are routed to loopback only in test builds");

namespace tolvo::shell {
namespace {

// Limits each blocking socket operation, so a service that accepts but never answers gives an
// error instead of a hang.
constexpr guint handshake_timeout_seconds = 10;
// A loopback port nothing serves: page loads fail there rather than reach the real hosts.
constexpr std::string_view nowhere_proxy = "http://127.0.0.1:9";

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, ObjectUnref>;

// Takes over the error and frees it; null gives "unknown error". The caller's own pointer is not
// reset, so callers return at once and do not use it again.
std::string take_message(GError* error) {
  std::string text = error ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

// The certificate the fake shows, once a handshake that trusts only the test CA has accepted it.
Result<Owned<GTlsCertificate>, std::string> fake_certificate(const http::LoopbackRouting& routing) {
  const std::string why = "the test service's certificate cannot be trusted for page loads: ";
  GError* error = nullptr;
  Owned<GTlsDatabase> trusted(g_tls_file_database_new(routing.ca_file.c_str(), &error));
  if (!trusted) return Err(why + take_message(error));
  Owned<GSocketClient> client(g_socket_client_new());
  g_socket_client_set_timeout(client.get(), handshake_timeout_seconds);
  Owned<GSocketConnection> tcp(
      g_socket_client_connect_to_host(client.get(), "127.0.0.1", static_cast<guint16>(routing.port), nullptr, &error));
  if (!tcp) return Err(why + take_message(error));
  Owned<GSocketConnectable> identity(g_network_address_new("localhost", static_cast<guint16>(routing.port)));
  Owned<GIOStream> tls(g_tls_client_connection_new(G_IO_STREAM(tcp.get()), identity.get(), &error));
  if (!tls) return Err(why + take_message(error));
  // Has to come before the handshake: it replaces the system's trust store, so a certificate from
  // a public CA is not accepted here.
  g_tls_connection_set_database(G_TLS_CONNECTION(tls.get()), trusted.get());
  if (!g_tls_connection_handshake(G_TLS_CONNECTION(tls.get()), nullptr, &error)) return Err(why + take_message(error));
  GTlsCertificate* shown = g_tls_connection_get_peer_certificate(G_TLS_CONNECTION(tls.get()));
  if (!shown) return Err(why + "it showed none");
  // The connection only lends its certificate; the extra reference lets it outlive `tls`.
  Owned<GTlsCertificate> certificate(G_TLS_CERTIFICATE(g_object_ref(shown)));
  g_io_stream_close(tls.get(), nullptr, nullptr);
  return certificate;
}

void use_proxy(WebKitWebContext* context, const std::string& proxy) {
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxy.c_str(), nullptr);
  webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                         WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  webkit_network_proxy_settings_free(settings);
}

}  // namespace

Result<void, std::string> route_page_loads_to_loopback(WebKitWebContext* context) {
  auto routing = http::loopback_routing_from_environment();
  if (!routing) {
    use_proxy(context, std::string(nowhere_proxy));
    return Err(routing.error());
  }
  // The lookup worked but no routing is set: the context keeps its usual network settings.
  if (!*routing) return Ok{};
  // The proxy first: whatever becomes of the certificate, page loads stay on loopback.
  use_proxy(context, "http://127.0.0.1:" + std::to_string((*routing)->port));
  auto certificate = fake_certificate(**routing);
  if (!certificate) return Err(certificate.error());

  GPtrArray* names = g_tls_certificate_get_dns_names(certificate->get());
  // A certificate without DNS names may give null instead of an empty array; both count as 0 and
  // end in the error below.
  const guint count = names ? names->len : 0;
  for (guint i = 0; i < count; ++i) {
    auto* name = static_cast<GBytes*>(g_ptr_array_index(names, i));
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(name, &size));
    // The bytes come with a length and need not end in a zero, so the string supplies the
    // terminator that c_str() needs.
    const std::string host(bytes, size);
    // The exception holds per host: a certificate naming two hosts needs two calls, and other
    // hosts still get WebKit's usual check.
    webkit_web_context_allow_tls_certificate_for_host(context, certificate->get(), host.c_str());
  }
  if (names) g_ptr_array_unref(names);
  if (count == 0) return Err(std::string("the test service's certificate names no host"));
  return Ok{};
}

}  // namespace tolvo::shell
