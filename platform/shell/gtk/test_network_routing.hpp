// Test builds only: the pages' own network loads (images, and what WebKit fetches for them) reach the fake
// services on loopback, as the HTTP clients' requests do. WebKit's network process takes the fake's port as
// its proxy, which tunnels every host to the fake, and trusts the fake's certificate for the host names it
// names once the certificate has been shown to chain to the test CA. The pages, their addresses and their
// content policy stay exactly as in a shipped build: the routing is below them.
#pragma once

#include <string>

#include "platform/base/result.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace tolvo::shell {

// Nothing when no loopback routing is set. When it is set but cannot be used, page loads still stay on
// loopback (and fail there), so a test run never reaches the real hosts by mistake, and the error says why;
// the program starts all the same, as its HTTP clients' requests fail then rather than the program.
Result<void, std::string> route_page_loads_to_loopback(WebKitWebContext* context);

}  // namespace tolvo::shell
