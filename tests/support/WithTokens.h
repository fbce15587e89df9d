#pragma once
// Sets and reads a component's tokens as a finished sign-in or a token store would.

#include <string>
#include <vector>

namespace nephora::test {

/// T (a TCloudBase descendant) whose tokens a test can set and read. With RecordSaves set,
/// SaveTokens records "access|refresh" in Saved instead of writing the store.
template <class T>
class WithTokens : public T {
 public:
  using T::T;

  void SetTokens(const std::string& Access, const std::string& Refresh = std::string()) {
    this->FToken_Access = Access;
    this->FToken_Refresh = Refresh;
  }
  /// Sets the authorization code (or authentication token) a sign-in leaves.
  void SetAuth(const std::string& Auth) { this->FToken_Auth = Auth; }
  std::string Access() const { return this->FToken_Access; }
  std::string Refresh() const { return this->FToken_Refresh; }
  /// The authorization code of the last sign-in.
  std::string Auth() const { return this->FToken_Auth; }
  /// OAuth 1.0a: the access token's secret, the request token's secret and the verifier.
  std::string AccessSecret() const { return this->FToken_Access_Secret; }
  std::string AuthSecret() const { return this->FToken_Auth_Secret; }
  std::string Verifier() const { return this->FOAuth_Verifier; }
  void SetAccessSecret(const std::string& Value) { this->FToken_Access_Secret = Value; }

  bool RecordSaves = false;
  std::vector<std::string> Saved;

  void SaveTokens() override {
    if (!RecordSaves) return T::SaveTokens();
    Saved.push_back(this->FToken_Access + "|" + this->FToken_Refresh);
  }
};

}  // namespace nephora::test
