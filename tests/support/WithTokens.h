#pragma once
// Sets and reads a component's tokens as a finished sign-in or a token store would.

#include <string>
#include <vector>

namespace nephora::test {

/// The tokens of a component under test, whatever its class: what WithTokens<T> adds, for
/// code compiled once for every service (the conformance suites).
class TokenHolder {
 public:
  virtual ~TokenHolder() = default;

  virtual void SetTokens(const std::string& Access, const std::string& Refresh = std::string()) = 0;
  /// Sets the authorization code (or authentication token) a sign-in leaves.
  virtual void SetAuth(const std::string& Auth) = 0;
  virtual std::string Access() const = 0;
  virtual std::string Refresh() const = 0;
  /// The authorization code of the last sign-in.
  virtual std::string Auth() const = 0;
  /// OAuth 1.0a: the access token's secret, the request token's secret and the verifier.
  virtual std::string AccessSecret() const = 0;
  virtual std::string AuthSecret() const = 0;
  virtual std::string Verifier() const = 0;
  virtual void SetAccessSecret(const std::string& Value) = 0;

  /// Set: SaveTokens records "access|refresh" in Saved instead of writing the store.
  bool RecordSaves = false;
  std::vector<std::string> Saved;
};

/// T (a TCloudBase descendant) whose tokens a test can set and read.
template <class T>
class WithTokens : public T, public TokenHolder {
 public:
  using T::T;

  void SetTokens(const std::string& Access, const std::string& Refresh = std::string()) override {
    this->FToken_Access = Access;
    this->FToken_Refresh = Refresh;
  }
  void SetAuth(const std::string& Auth) override { this->FToken_Auth = Auth; }
  std::string Access() const override { return this->FToken_Access; }
  std::string Refresh() const override { return this->FToken_Refresh; }
  std::string Auth() const override { return this->FToken_Auth; }
  std::string AccessSecret() const override { return this->FToken_Access_Secret; }
  std::string AuthSecret() const override { return this->FToken_Auth_Secret; }
  std::string Verifier() const override { return this->FOAuth_Verifier; }
  void SetAccessSecret(const std::string& Value) override { this->FToken_Access_Secret = Value; }

  void SaveTokens() override {
    if (!RecordSaves) return T::SaveTokens();
    Saved.push_back(this->FToken_Access + "|" + this->FToken_Refresh);
  }
};

}  // namespace nephora::test
