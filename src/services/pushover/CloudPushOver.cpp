/*
 * Builds the push service's form-encoded message bodies and posts them. Every PushMessage overload
 * assembles a form and hands it to Send: PushLead opens it with token and user, PushPair appends
 * optional encoded pairs, and the message-object overload also adds the HTML flag, time stamp,
 * address, priority and sound from the two lookup tables. Send checks the user and App.Key, posts
 * to /1/messages.json and reads the reply's JSON "status"; on "0" it joins the "errors" array into
 * FLastError.
 */
#include "services/pushover/CloudPushOver.h"

#include <utility>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora::pushover {

namespace {

constexpr std::size_t kMessageUnits = 500;
constexpr std::size_t kTitleUnits = 50;

// Indexed by TMessagePriority, so its order must follow the enum: mpNone adds nothing, and
// mpConfirmation (index 3) adds "&priority=2&retry=30&expire=3600".
constexpr const char* kPriorityPairs[] = {"", "&priority=-1", "&priority=1",
                                          "&priority=2&retry=30&expire=3600", "&priority=-2"};

// Indexed by TMessageSound; its 22 names match the enum's 22 values, and msDefault's empty name
// means no sound pair, while msNone sends the name "none".
constexpr const char* kSoundNames[] = {
    "",           "bike",    "bugle",      "cashregister", "classical", "cosmic",
    "falling",    "gamelan", "incoming",   "intermission", "magic",     "mechanical",
    "pianobar",   "siren",   "spacealarm", "tugboat",      "alien",     "climb",
    "persistent", "echo",    "updown",     "none"};

// A reply whose body the core's POST does not read, or that holds no object (after
// CutObject), decides nothing.
bool IsPushOverError(const TRpcReply& Reply) {
  // Used twice: as TRpcClient's error predicate and, after CutObject, to stop Send before it reads
  // "status".
  return !PostReadsReplyBody(Reply.Status) || Reply.Object() == nullptr;
}

// "&name=" and the encoded value, when the value is not empty.
std::string PushPair(const char* Name, const std::string& Value) {
  // For example, PushPair("title", "Hi") gives "&title=Hi"; an empty title or device gives "", so
  // no pair is sent.
  return Value.empty() ? std::string() : std::string("&") + Name + "=" + URLEncode(Value);
}

// The pairs every form starts with: the application's token and the user.
std::string PushLead(const std::string& Token, const std::string& User) {
  // No leading "&", since these pairs open the body and every later pair starts with one.
  return "token=" + URLEncode(Token) + "&user=" + URLEncode(User);
}

}  // namespace

void TPushOverMessage::Assign(const TPersistent* Source) {
  const auto* m = dynamic_cast<const TPushOverMessage*>(Source);
  // A null source, one of another class, or the message itself returns without changing anything.
  if (m == nullptr || m == this) return;
  User = m->User;
  Title = m->Title;
  Device = m->Device;
  Message = m->Message;
  URL = m->URL;
  URLTitle = m->URLTitle;
  Priority = m->Priority;
  TimeStamp = m->TimeStamp;
  Sound = m->Sound;
}

TWexPushOver::TWexPushOver(TComponent* AOwner)
    : TCloudBaseWin(AOwner), FPushOverMessage(std::make_unique<TPushOverMessage>()) {}

TWexPushOver::~TWexPushOver() = default;

std::uint32_t TWexPushOver::GetVersionNr() const {
  return MakeLong(MakeWord(0, 2), MakeWord(0, 1));
}

// The shorter overloads pass empty device and title, which PushPair then leaves out of the form.
bool TWexPushOver::PushMessage(const std::string& AUser, const std::string& AMessage) {
  return PushMessage(AUser, std::string(), std::string(), AMessage);
}

bool TWexPushOver::PushMessage(const std::string& AUser, const std::string& ATitle,
                               const std::string& AMessage) {
  return PushMessage(AUser, std::string(), ATitle, AMessage);
}

bool TWexPushOver::PushMessage(const std::string& AUser, const std::string& ADevice,
                               const std::string& ATitle, const std::string& AMessage) {
  // The message pair is always sent, even when empty; the text is cut before encoding, so the
  // limit counts characters, not encoded bytes.
  return Send(AUser, PushLead(App()->Key(), AUser) +
                         "&message=" + URLEncode(UTF16Prefix(AMessage, kMessageUnits)) +
                         PushPair("title", UTF16Prefix(ATitle, kTitleUnits)) +
                         PushPair("device", ADevice));
}

bool TWexPushOver::PushMessage(const TPushOverMessage* AMessage) {
  // Raised before Send, so a null message never reaches the user or key checks.
  if (AMessage == nullptr) throw EArgumentException("No message given");
  const TPushOverMessage& m = *AMessage;
  const std::string text = UTF16Prefix(m.Message, kMessageUnits);
  std::string form = PushLead(App()->Key(), m.User);
  if (text.find("</") != std::string::npos) form += "&html=1";
  form += "&message=" + URLEncode(text) + PushPair("title", UTF16Prefix(m.Title, kTitleUnits)) +
          PushPair("device", m.Device);
  // The converted time is appended without URLEncode.
  if (m.TimeStamp != 0) form += "&timestamp=" + DateTimeToMSec(m.TimeStamp);
  // The caption goes only with a non-empty address, and an empty caption adds nothing.
  if (!m.URL.empty()) form += PushPair("url", m.URL) + PushPair("url_title", m.URLTitle);
  // A negative Priority becomes a huge index here, so any out-of-range value adds no priority
  // pair.
  const auto priority = static_cast<std::size_t>(m.Priority);
  if (priority < std::size(kPriorityPairs)) form += kPriorityPairs[priority];
  const auto sound = static_cast<std::size_t>(m.Sound);
  if (sound < std::size(kSoundNames) && *kSoundNames[sound] != '\0')
    form += std::string("&sound=") + kSoundNames[sound];
  return Send(m.User, form);
}

bool TWexPushOver::Send(const std::string& User, const std::string& Form) {
  // The user is checked before the key, and both before any request is built.
  if (User.empty()) throw Exception("No valid user specified");
  if (App()->Key().empty()) throw Exception("No valid application key specified");
  TRpcRequest request("POST", "/1/messages.json");
  AddHeader(request.Headers, "Content-Type", "application/x-www-form-urlencoded");
  AddHeader(request.Headers, "Content-Length", IntToStr(static_cast<std::int64_t>(Form.size())));
  request.Body = Form;
  // The reply is judged by IsPushOverError; the request goes to APIBase plus the path.
  TRpcReply reply = TRpcClient(*this, IsPushOverError).Base(APIBase).Send(request);
  reply.CutObject();
  if (IsPushOverError(reply)) return false;
  const TJSONObject* o = reply.Object();
  const std::string status = GetJSONText(o, "status");
  // Only "1" succeeds; a missing or other status returns false, and only "0" replaces FLastError,
  // so other failures keep the previous text.
  if (status == "1") return true;
  if (status == "0") {
    std::string errors;
    const TJSONArray* list = GetJSONArrayMember(o, "errors");
    for (int i = 0; i < GetArraySize(list); ++i) {
      if (i > 0) errors += ",";
      const TJSONValue* e = GetArrayItem(list, i);
      const auto* s = dynamic_cast<const TJSONString*>(e);
      // Strings are joined by their value, any other JSON value by ToString; for example,
      // ["a","b"] becomes "a,b" before ErrorTextOf.
      errors += s != nullptr ? s->Value() : e->ToString();
    }
    FLastError = ErrorTextOf(*this, errors);
  }
  return false;
}

}  // namespace nephora::pushover
