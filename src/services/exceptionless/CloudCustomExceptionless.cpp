/*
 * Implements the error-reporting client together with its project, stack and event items. DoAuth
 * posts the e-mail and password and keeps the returned token, while TestTokens, the listings and
 * the event posts send App.Key or that token as chosen by AuthenticationMode, through
 * ExceptionlessRpc with IsExceptionlessError deciding failure. A listing goes through ReadListing,
 * which sends nothing without a token, and then ExceptionlessRead adds one item per array element
 * inside FilledWhole. The log calls build a JSON body and PostEvent sends it without reading the
 * reply. A project item logs by finding the component that owns its collection.
 */
#include "services/exceptionless/CloudCustomExceptionless.h"

#include "core/base/CloudJSON.h"
#include "core/base/CloudLog.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora::exceptionless {

namespace {

// AfterConstruction stores this as the app's DevURL.
constexpr const char* kExceptionlessDevURL = "https://github.com/exceptionless/Exceptionless";

// Replies that are no JSON decide nothing; what a reply says is read by each operation.
bool IsExceptionlessError(const TRpcReply& Reply) {
  // A failed status or a body that is no JSON is an error; a successful JSON body of any shape
  // passes, so each operation checks the shape it expects.
  return !Reply.Success() || Reply.Value == nullptr;
}

}  // namespace

// --- Items ---------------------------------------------------------------------------------

void TExceptionlessProject::Assign(const TPersistent* Source) {
  // Only the ID is copied; the name stays as it was, and a foreign source changes nothing.
  if (const auto* p = dynamic_cast<const TExceptionlessProject*>(Source)) FID = p->FID;
}

void TExceptionlessProject::LogMessage(const std::string& AMessage, const std::string& ASource,
                                       TExceptionlessLogLevel ALevel) {
  // The component is found as the owner of this item's collection; an item outside a collection,
  // or in one owned by anything other than the client, logs nothing.
  auto* owner =
      dynamic_cast<TWexCustomExceptionless*>(Collection() ? Collection()->Owner() : nullptr);
  if (owner != nullptr) owner->LogMessage(AMessage, ASource, FID, ALevel);
}

void TExceptionlessProject::LogException(const std::string& AMessage, const std::string& AType,
                                         const std::string& AStackTrace) {
  auto* owner =
      dynamic_cast<TWexCustomExceptionless*>(Collection() ? Collection()->Owner() : nullptr);
  if (owner != nullptr) owner->LogException(AMessage, AType, AStackTrace, FID);
}

void TExceptionlessStack::Assign(const TPersistent* Source) {
  // As with projects, only the ID is copied and the title stays as it was.
  if (const auto* s = dynamic_cast<const TExceptionlessStack*>(Source)) FID = s->FID;
}

void TExceptionlessEvent::Assign(const TPersistent* Source) {
  // Source, message and level are not copied.
  if (const auto* e = dynamic_cast<const TExceptionlessEvent*>(Source)) FID = e->FID;
}

TExceptionlessLogLevel TExceptionlessEvent::GetLevel(const std::string& Text) const {
  // Matching ignores letter case through UpperCase: "warn" gives ellWarning, but "warning" gives
  // ellUnknown.
  const std::string upper = UpperCase(Text);
  if (upper == "ERROR") return ellError;
  if (upper == "INFO") return ellInfo;
  if (upper == "WARN") return ellWarning;
  if (upper == "TRACE") return ellTrace;
  if (upper == "DEBUG") return ellDebug;
  return ellUnknown;
}

// --- The client ----------------------------------------------------------------------------

TWexCustomExceptionless::TWexCustomExceptionless(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      FProjects(std::make_unique<TExceptionlessProjects>(this)),
      FStacks(std::make_unique<TExceptionlessStacks>(this)),
      FEvents(std::make_unique<TExceptionlessEvents>(this)) {}

TWexCustomExceptionless::~TWexCustomExceptionless() = default;

void TWexCustomExceptionless::AfterConstruction() {
  // The base setup runs first; Password is then registered as a log secret, and the app's service
  // name, developer address, empty callback URL and port 80 are set.
  TCloudBaseWin::AfterConstruction();
  internal::AddLogSecret(*this, Password);
  App()->Service = "Exceptionless";
  App()->DevURL = kExceptionlessDevURL;
  App()->SetCallBackURL("");
  App()->CallBackPort = 80;
}

void TWexCustomExceptionless::SetProjects(const TExceptionlessProjects* Value) {
  FProjects->Assign(Value);
}

namespace {

// Every request but the login: the bearer credential of the mode ("Bearer " alone in token
// mode without a token).
TRpcClient ExceptionlessRpc(TCloudBase& Component, const std::string& Base,
                            const std::string& Credential) {
  // Every request built here treats a failed or non-JSON reply as an error; the credential follows
  // "Bearer " whether empty or not.
  TRpcClient client(Component, IsExceptionlessError);
  client.Base(Base).Authorization("Bearer " + Credential);
  return client;
}

}  // namespace

void TWexCustomExceptionless::DoAuth() {
  // The old token is dropped first, so a failed or refused login leaves none, and TestTokens and
  // the listings then stop early.
  FToken_Access.clear();
  TRpcRequest request("POST", "/api/v2/auth/login");
  AddHeader(request.Headers, "Content-Type", "application/json");
  request.Body = TJSONBody().Add("email", Username).Add("password", Password).Text();
  request.CarriesTokens = true;  // the password goes out, the token comes back
  // The login carries no Authorization header, unlike the requests that go through
  // ExceptionlessRpc.
  TRpcReply reply = TRpcClient(*this, IsExceptionlessError).Base(APIBase).Send(std::move(request));
  // A reply without an object or without "token" gives empty text, and then no event fires.
  FToken_Access = GetJSONText(reply.CutObject(), "token");
  if (!FToken_Access.empty()) DoReceivedAccessToken();
}

bool TWexCustomExceptionless::TestTokens() {
  if (FToken_Access.empty()) return false;
  // In API-key mode an access token must still exist because of the check above, yet App.Key is
  // what is sent.
  const std::string credential = AuthenticationMode == amAPIKey ? App()->Key() : FToken_Access;
  const TRpcReply reply =
      ExceptionlessRpc(*this, APIBase, credential).Send("GET", "/api/v2/users/me");
  // Success means the reply object has a non-empty "id"; a refusal object without one gives false.
  return !GetJSONText(reply.Object(), "id").empty();
}

bool TWexCustomExceptionless::ReadListing(const char* Path, TRpcReply& Reply) {
  if (FToken_Access.empty()) return false;
  const std::string credential = AuthenticationMode == amAPIKey ? App()->Key() : FToken_Access;
  // The reply is stored and true is returned whatever it holds; ExceptionlessRead judges it.
  Reply = ExceptionlessRpc(*this, APIBase, credential).Send("GET", Path);
  return true;
}

namespace {

// Adds one item to Target per element of the listing's reply, an array of objects, filled by
// FillItem from the element; a reply refused or of another kind fails the listing.
template <class Items, class Fill>
void ExceptionlessRead(Items& Target, const TRpcReply& Reply, std::string_view What,
                       Fill&& FillItem) {
  // Raises on a refused or non-JSON reply and on JSON that is no array; each object that
  // ListingObjects yields from the array becomes one new item, filled in place.
  if (IsExceptionlessError(Reply)) RaiseListingRefused(Reply);
  if (Reply.Array() == nullptr) RaiseNotAListing(Reply);
  for (const TJSONObject* element : ListingObjects(Reply.Masker(), Reply.Array(), What))
    FillItem(*Target.Add(), element);
}

}  // namespace

// Each listing replaces its collection only with a reply read whole; a refusal stays silent
// as before, its failure left in LastError.
void TWexCustomExceptionless::GetProjects() {
  TRpcReply reply;
  if (!ReadListing("/api/v2/projects", reply)) return;
  FilledWhole(*FProjects, [&] {
    ExceptionlessRead(*FProjects, reply, "Projects",
                      [](TExceptionlessProject& P, const TJSONObject* O) {
                        // A missing "id" or "name" gives empty text and does not fail the listing.
                        P.FID = GetJSONText(O, "id");
                        P.FName = GetJSONText(O, "name");
                      });
  });
}

void TWexCustomExceptionless::GetStacks() {
  TRpcReply reply;
  if (!ReadListing("/api/v2/stacks", reply)) return;
  FilledWhole(*FStacks, [&] {
    ExceptionlessRead(*FStacks, reply, "Stacks", [](TExceptionlessStack& S, const TJSONObject* O) {
      S.FID = GetJSONText(O, "id");
      // A stack without "title" gets empty text.
      S.FTitle = GetJSONText(O, "title");
    });
  });
}

void TWexCustomExceptionless::GetEvents() {
  TRpcReply reply;
  if (!ReadListing("/api/v2/events", reply)) return;
  FilledWhole(*FEvents, [&] {
    ExceptionlessRead(*FEvents, reply, "Events", [](TExceptionlessEvent& E, const TJSONObject* O) {
      E.FID = GetJSONText(O, "id");
      E.FSource = GetJSONText(O, "source");
      E.FMessage = GetJSONText(O, "message");
      // The level sits in the "data" object under "@level", the key InternalLogEvent writes, so a
      // posted "Warn" reads back as ellWarning.
      const std::string level = GetJSONText(GetJSONObjectMember(O, "data"), "@level");
      if (!level.empty()) E.FLevel = E.GetLevel(level);  // without one it stays ellTrace
    });
  });
}

TExceptionlessProject* TWexCustomExceptionless::GetProjectByID(const std::string& AID) const {
  // A linear scan returns the first match, so duplicate IDs resolve to the earliest item.
  for (TExceptionlessProject* p : *FProjects)
    if (p->ID() == AID) return p;
  return nullptr;
}

TExceptionlessProject* TWexCustomExceptionless::GetProjectByName(const std::string& AName) const {
  for (TExceptionlessProject* p : *FProjects)
    if (p->Name() == AName) return p;
  return nullptr;
}

std::string TWexCustomExceptionless::GetLevelDescription(TExceptionlessLogLevel ALevel) const {
  // These texts are what GetLevel reads back once upper-cased, so "Warn" becomes "WARN" and maps
  // to ellWarning.
  switch (ALevel) {
    case ellTrace:
      return "Trace";
    case ellDebug:
      return "Debug";
    case ellInfo:
      return "Info";
    case ellWarning:
      return "Warn";
    case ellError:
      return "Error";
    // ellUnknown leaves the switch and gets the empty text.
    case ellUnknown:
      break;
  }
  return std::string();
}

void TWexCustomExceptionless::PostEvent(const std::string& AProjectID, const std::string& Body) {
  // Unlike the listings, posting does not check for an access token; in token mode without one the
  // header is "Bearer " alone.
  const std::string credential = AuthenticationMode == amAPIKey ? App()->Key() : FToken_Access;
  // The project ID is URL-encoded to form a single path segment.
  TRpcRequest request("POST", "/api/v2/projects/" + URLEncode(AProjectID) + "/events");
  AddHeader(request.Headers, "Content-Type", "application/json");
  request.Body = Body;
  ExceptionlessRpc(*this, APIBase, credential).Send(std::move(request));  // reply not read
}

void TWexCustomExceptionless::InternalLogEvent(const std::string& AMessage,
                                               const std::string& ASource,
                                               const std::string& AProjectID,
                                               TExceptionlessLogLevel ALevel) {
  TJSONBody data;
  // The level goes nested inside "data"; ellUnknown sends it as an empty text.
  data.Add("@level", GetLevelDescription(ALevel));
  TJSONBody body;
  body.Add("type", "log").Add("source", ASource).Add("message", AMessage).Add("data", data);
  // Plain ASCII: every character beyond it as a "\u" escape.
  PostEvent(AProjectID, body.HeaderText());
}

void TWexCustomExceptionless::InternalLogException(const std::string& AMessage,
                                                   const std::string& AType,
                                                   const std::string& AStackTrace,
                                                   const std::string& AProjectID) {
  TJSONBody error;
  // The error details are nested under "@simple_error"; no level or source is sent with an error
  // event.
  error.Add("message", AMessage).Add("type", AType).Add("stack_trace", AStackTrace);
  TJSONBody body;
  body.Add("type", "error").Add("@simple_error", error);
  PostEvent(AProjectID, body.HeaderText());
}

void TWexCustomExceptionless::LogMessage(const std::string& AMessage, const std::string& ASource,
                                         const std::string& AProjectID,
                                         TExceptionlessLogLevel ALevel) {
  InternalLogEvent(AMessage, ASource, AProjectID, ALevel);
}

void TWexCustomExceptionless::LogMessage(const std::string& AMessage, const std::string& ASource,
                                         const TExceptionlessProject* AProject,
                                         TExceptionlessLogLevel ALevel) {
  // A null project posts nothing; otherwise the ID overload does the posting.
  if (AProject != nullptr) LogMessage(AMessage, ASource, AProject->ID(), ALevel);
}

void TWexCustomExceptionless::LogException(const std::string& AMessage, const std::string& AType,
                                           const std::string& AStackTrace,
                                           const std::string& AProjectID) {
  InternalLogException(AMessage, AType, AStackTrace, AProjectID);
}

void TWexCustomExceptionless::LogException(const std::string& AMessage, const std::string& AType,
                                           const std::string& AStackTrace,
                                           const TExceptionlessProject* AProject) {
  // The same rule holds for exceptions: no project, no request.
  if (AProject != nullptr) LogException(AMessage, AType, AStackTrace, AProject->ID());
}

}  // namespace nephora::exceptionless
