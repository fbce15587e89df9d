// Demo: a small sample service built on TCloudBase. It shows the component's defaults and
// version, stores a token as a finished sign-in would, and connects a second component that
// loads that token from the INI token store.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "core/CloudBase.h"
#include "platform/Files.h"

using namespace nephora;

namespace {

/// A sample service: it accepts the one access token it knows.
class TSampleService : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TSampleService"; }

  /// Takes a token as a finished sign-in would: keeps it and saves it to the token store.
  void ReceiveToken(const std::string& Token) {
    FToken_Access = Token;
    SaveTokens();
  }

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

    // A private INI file in the temporary folder stands in for the application's store.
    const std::string store = GetTempFolder() + "/nephora-demo-tokens.ini";
    DeleteFile(store);
    auto configure = [&](TSampleService& s) {
      s.App()->SetKey("sample-app-key");
      s.PersistTokens()->Location = plIniFile;
      s.PersistTokens()->Key = store;
      s.PersistTokens()->Section = "SampleService";
    };
    {
      auto first = MakeComponent<TSampleService>();
      configure(*first);
      first->ReceiveToken(TSampleService::kValidToken);
      std::printf("Saved the token (scrambled) to %s\n", store.c_str());
    }

    configure(*service);
    std::printf("Connect\n");
    bool ok = service->Connect();
    std::printf("Connect answered %s\n", Bool(ok));
    DeleteFile(store);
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
