// Test builds send every request to the fake services on loopback. The setting comes from the environment:
//   TOLVO_TEST_HTTP_PORT  the loopback port that every host name is sent to (TLS and Host keep the name)
//   TOLVO_TEST_HTTP_CA    the CA file trusted instead of the system's
// Production builds do not compile the reader, so no such path exists there.
#pragma once

#include <optional>
#include <string>

#include "platform/base/result.hpp"

namespace tolvo::http {

struct LoopbackRouting {
  // A CURLOPT_CONNECT_TO entry that matches every host and port.
  std::string connect_to;
  std::string ca_file;
  // The same loopback port, for clients that take a proxy instead.
  unsigned port = 0;
};

inline constexpr const char* test_port_variable = "TOLVO_TEST_HTTP_PORT";
inline constexpr const char* test_ca_variable = "TOLVO_TEST_HTTP_CA";

// None when the port is not set; an error when the setting is incomplete or unusable, so a test run never
// reaches the real hosts by mistake.
Result<std::optional<LoopbackRouting>, std::string> loopback_routing_from_environment();

}  // namespace tolvo::http
