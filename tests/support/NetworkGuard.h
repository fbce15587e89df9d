#pragma once
// The guard that keeps tests on the loopback interface. Every test program installs it at
// start-up: the HTTP client then refuses any host that is not a loopback address, "localhost"
// or routed to a fake, never looks such a name up, uses no proxy, and each refusal fails the
// running test unless the test declared it with ExpectRefusedHost. Host-name resolution
// (ResolveHostIPv4) refuses such names the same way, so no test asks a name server.

#include <string>

namespace nephora::test {

/// Turns the guard on (safe to call more than once, from any thread).
void InstallNetworkGuard();

/// While it lives, a refused attempt to reach Target (a host name as written in the address,
/// in lower case, or an IP address) is expected and does not fail the test; the destructor
/// fails the test when no such attempt was made.
class ExpectRefusedHost {
 public:
  explicit ExpectRefusedHost(std::string Target);
  ~ExpectRefusedHost();
  ExpectRefusedHost(const ExpectRefusedHost&) = delete;
  ExpectRefusedHost& operator=(const ExpectRefusedHost&) = delete;

  /// How many refusals of Target were seen so far.
  int Count() const;

 private:
  std::string FTarget;
};

}  // namespace nephora::test
