// Demo: a small sample service built on TCloudBase. It shows the component's defaults and
// version, then connects with a token that stands in for one kept from an earlier run.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "core/CloudBase.h"

using namespace nephora;

namespace {

/// A sample service: it accepts the one access token it knows.
class TSampleService : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TSampleService"; }

  /// Puts a token into the component as the token store would after an earlier sign-in.
  void UseStoredToken(const std::string& Token) { FToken_Access = Token; }

  bool TestTokens() override {
    std::printf("  TestTokens: checking the access token\n");
    return FToken_Access == kValidToken;
  }
  void DoAuth() override {
    TCloudBase::DoAuth();
    std::printf("  DoAuth: a sign-in would start here\n");
  }

  static constexpr const char* kValidToken = "sample-access-token";

 protected:
  std::uint32_t GetVersionNr() const override { return MakeLong(MakeWord(0, 0), MakeWord(0, 1)); }
  void AfterConstruction() override {
    TCloudBase::AfterConstruction();
    App()->Service = "Sample";
  }
};

const char* Bool(bool b) {
  return b ? "true" : "false";
}

}  // namespace

int main() {
  try {
    auto service = MakeComponent<TSampleService>();
    std::printf("%s defaults\n", service->ClassName().c_str());
    std::printf("  Agent:        %s\n", service->Agent.c_str());
    std::printf("  UseSSL:       %s\n", Bool(service->UseSSL));
    std::printf("  CallBackPort: %d\n", service->App()->CallBackPort);
    std::printf("  LogFileName:  %s\n", service->LogFileName.c_str());
    std::printf("  Locale:       %s\n", service->Locale == lcDefault ? "lcDefault" : "other");
    std::printf("  LogLevel:     %s\n", service->LogLevel == llBasic ? "llBasic" : "llDetail");
    std::printf("  Version:      %s\n", service->Version().c_str());

    int connected = 0, denied = 0;
    service->OnConnected = [&](TObject*) {
      ++connected;
      std::printf("  event: OnConnected\n");
    };
    service->OnAccessDenied = [&](TObject*) {
      ++denied;
      std::printf("  event: OnAccessDenied\n");
    };

    service->App()->SetKey("sample-app-key");
    service->UseStoredToken(TSampleService::kValidToken);
    std::printf("Connect\n");
    bool ok = service->Connect();
    std::printf("Connect answered %s\n", Bool(ok));
    if (!ok || connected != 1 || denied != 0) {
      std::fprintf(stderr, "demo failed: the stored token was not accepted\n");
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo failed: %s\n", e.what());
    return 1;
  }
}
