/*
 * Turns a host name into one dotted IPv4 string. Literal addresses and special-use names are
 * answered locally. In the loopback-only mode, every other name goes to its handler and the answer
 * is empty. The remaining names go to getaddrinfo restricted to IPv4.
 */
#include "platform/net/NameResolution.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/net/HttpInternal_p.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

// The dotted text of an IPv4 address.
std::string DottedIPv4(const in_addr& Address) {
  // Zeroed so a formatting failure still leaves a valid empty text.
  char text[INET_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET, &Address, text, sizeof text) != nullptr ? std::string(text)
                                                                    : std::string();
}

}  // namespace

std::string ResolveHostIPv4(std::string_view Name) {
  // An embedded NUL would cut the name short at c_str, so such names answer empty.
  if (Name.empty() || Name.find('\0') != std::string_view::npos) return std::string();
  std::string name = LowerCase(std::string(Name));
  // "example.com." becomes "example.com". A lone "." becomes empty and is answered empty below.
  if (name.back() == '.') name.pop_back();  // the root label
  in_addr literal{};
  if (inet_pton(AF_INET, name.c_str(), &literal) == 1) return DottedIPv4(literal);
  // Special-use names (RFC 6761): answered here, never asked of a name server.
  if (name == "localhost") return "127.0.0.1";
  if (name.empty() || name == "invalid" || name.ends_with(".invalid")) return std::string();
  // While the mode's handler is set, no lookup reaches the network.
  if (const THttpRefusedHandler refused = internal::LoopbackOnlyHandler()) {
    refused(name);
    return std::string();
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    return std::string();
  std::string result;
  // Stops at the first IPv4 entry that formats; an entry without an address is skipped.
  for (const addrinfo* a = found; a != nullptr && result.empty(); a = a->ai_next)
    if (a->ai_family == AF_INET && a->ai_addr != nullptr)
      result = DottedIPv4(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
  freeaddrinfo(found);
  return result;
}

}  // namespace nephora
