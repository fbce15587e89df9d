#pragma once
// Host-name resolution, standing in for the socket library's classic host lookup.

#include <string>
#include <string_view>

namespace nephora {

/// The first IPv4 address of Name in dotted form ("192.0.2.7"); empty when it does not
/// resolve. An IPv4 address answers itself. As RFC 6761 asks, "localhost" answers
/// "127.0.0.1" and names under "invalid" answer empty, both without a query. In the HTTP
/// client's loopback-only test mode (SetHttpLoopbackOnly) any other name is refused without
/// a query: the mode's handler is called with it and the answer is empty. Any thread.
std::string ResolveHostIPv4(std::string_view Name);

}  // namespace nephora
