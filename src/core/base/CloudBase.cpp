/*
 * Implements TCloudBase's setup, settings and connection life cycle. The constructor creates the
 * owned lists and token store, while AfterConstruction names the log file and makes App. Connect
 * loads, tests and refreshes tokens, then either fires DoConnected or falls into the virtual
 * DoAuth. DoReceivedAccessToken later fires its handler, saves the tokens and connects. Progress
 * events pump messages through the shared ProcessMessagesHook.
 */
#include "core/base/CloudBase.h"

#include "core/base/CloudEvents.h"
#include "core/base/CloudLog.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Threads.h"

namespace nephora {

namespace {
constexpr const char* kMissingKey = "Missing application key";

void PumpApplication() {
  Application->ProcessMessages();
}
}  // namespace

// This hook is process-wide: every component with DoProcessMessages on calls the same one.
TProcessMessagesProc ProcessMessagesHook = PumpApplication;

TCloudBase::TCloudBase(TComponent* AOwner)
    : TComponent(AOwner),
      FPersistTokens(std::make_unique<TPersistTokens>(this)),
      FRequestParams(std::make_unique<TStringList>()),
      FScopes(std::make_unique<TStringList>()) {}

TCloudBase::~TCloudBase() {
  // A step queued for this component (a sign-in outcome) must not run on a freed object.
  TThread::RemoveQueuedEvents(this);
  internal::ForgetLogSecrets(*this);
  FScopes.reset();
  FRequestParams.reset();
  FPersistTokens.reset();
  FApp.reset();
}

void TCloudBase::AfterConstruction() {
  TComponent::AfterConstruction();
  // Both need the most derived class, which the constructor does not see yet.
  LogFileName = ClassName() + ".LOG";
  FApp = CreateCloudApp();
  // Set after CreateCloudApp, so it overrides any port the subclass's app was made with.
  FApp->CallBackPort = 80;
}

void TCloudBase::Notification(TComponent* AComponent, TOperation Operation) {
  // Skipped while the component itself is being destroyed, since its destructor resets
  // FPersistTokens.
  if (Operation == opRemove && !ComponentState().Contains(csDestroying) && FPersistTokens &&
      AComponent != nullptr && AComponent == FPersistTokens->DataSource())
    FPersistTokens->SetDataSource(nullptr);
  TComponent::Notification(AComponent, Operation);
}

void TCloudBase::SetApp(const TCloudApp* Value) {
  FApp->Assign(Value);
}

void TCloudBase::SetPersistTokens(const TPersistTokens* Value) {
  FPersistTokens->Assign(Value);
}

void TCloudBase::SetScopes(const TStrings* Value) {
  FScopes->Assign(Value);
}

std::string TCloudBase::Version() const {
  return VersionNrText(GetVersionNr());
}

std::string TCloudBase::ScopeParamText(std::string_view Delimiter, bool Encode) const {
  std::string out;
  for (int i = 0; i < FScopes->Count(); ++i) {
    // The delimiter goes only between lines: scopes "a" and "b" with "+" give "a+b", and no scopes
    // give empty text.
    if (i > 0) out += Delimiter;
    out += Encode ? URLEncode(FScopes->Strings(i)) : FScopes->Strings(i);
  }
  return out;
}

std::string TCloudBase::GetExtraData() const {
  return std::string();
}

void TCloudBase::SetExtraData(const std::string& /*Value*/) {}

void TCloudBase::DoConnected() {
  OnConnected(this);
}

void TCloudBase::DoReceivedAccessToken() {
  // The handler may free the component, and the watch keeps SaveTokens and DoConnected from
  // running on freed memory.
  TFreedWatch watch(*this);
  OnReceivedAccessToken(this);
  if (watch.Freed()) return;  // freed by its handler
  SaveTokens();
  DoConnected();
}

void TCloudBase::DoAccessDenied() {
  OnAccessDenied(this);
}

void TCloudBase::DoDownloadProgress(const std::string& FileName, std::int64_t Position,
                                    std::int64_t Total) {
  OnDownloadProgress(this, FileName, Position, Total);
  PumpMessages();
}

void TCloudBase::DoUploadProgress(const std::string& FileName, std::int64_t Position,
                                  std::int64_t Total) {
  OnUploadProgress(this, FileName, Position, Total);
  PumpMessages();
}

void TCloudBase::PumpMessages() {
  if (DoProcessMessages && ProcessMessagesHook != nullptr) ProcessMessagesHook();
}

std::uint32_t TCloudBase::GetVersionNr() const {
  return MakeLong(MakeWord(0, 2), MakeWord(2, 4));
}

std::unique_ptr<TCloudApp> TCloudBase::CreateCloudApp() {
  return std::make_unique<TCloudApp>();
}

bool TCloudBase::TestTokens() {
  return false;
}

bool TCloudBase::RefreshAccess() {
  return false;
}

bool TCloudBase::Connect() {
  if (FApp->Key().empty()) throw Exception(kMissingKey);
  LoadTokens();
  // A failed test gets exactly one refresh and one more test. A refresh answering false saves
  // nothing.
  bool valid = TestTokens();
  if (!valid) {
    // A refresh may rotate the refresh token as well: keep what the service answered.
    if (RefreshAccess()) SaveTokens();
    valid = TestTokens();
  }
  if (valid) {
    DoConnected();
    return true;
  }
  // The answer false only means a sign-in began. Its outcome arrives later through the events.
  DoAuth();
  return false;
}

void TCloudBase::DoAuth() {
  if (FApp->Key().empty()) throw Exception(kMissingKey);
  // ClearTokens also saves the emptied tokens, so a sign-in that fails leaves no old tokens in the
  // store.
  ClearTokens();
}

void TCloudBase::Logout() {}

void TCloudBase::LoginResponse(TStrings* /*QueryFields*/) {}

}  // namespace nephora
