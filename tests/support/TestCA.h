#pragma once
// A certificate authority made at test start-up, trusted through the HTTP client's CA-file
// setting, and the server certificates the fake services present.

#include <string>
#include <vector>

namespace nephora::test {

/// What a server certificate is like.
enum class CertKind {
  Valid,      // issued by the test CA for the names asked
  Expired,    // issued by the test CA for the names asked, valid until yesterday
  WrongHost,  // issued by the test CA for another name only
  UnknownCA,  // issued for the names asked by a CA nobody trusts
};

/// A certificate and its private key, both PEM.
struct ServerCertificate {
  std::string CertPem;
  std::string KeyPem;
};

/// The process's test CA (EC P-256 keys). Made on first use; its certificate is written to a
/// file in a temporary folder that is removed when the process ends. Thread-safe.
class TestCA {
 public:
  static TestCA& Instance();

  /// The PEM file holding the test CA's certificate.
  const std::string& CAFile() const { return FCAFile; }
  /// A server certificate for Hosts (DNS names; "127.0.0.1" and "localhost" are always
  /// added, except for CertKind::WrongHost).
  ServerCertificate Issue(const std::vector<std::string>& Hosts, CertKind Kind);

  ~TestCA();
  TestCA(const TestCA&) = delete;
  TestCA& operator=(const TestCA&) = delete;

  struct State;

 private:
  TestCA();
  State* FState;
  std::string FFolder;
  std::string FCAFile;
};

}  // namespace nephora::test
