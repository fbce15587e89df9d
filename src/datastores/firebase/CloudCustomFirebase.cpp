#include "datastores/firebase/CloudCustomFirebase.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora::firebase {

namespace {

constexpr const char* kQueryError = "Error: Unauthorized or incorrect database used";
constexpr const char* kIndexOn = ".indexOn";

// Text between JSON quotes, escaped in full.
std::string FirebaseQuoted(std::string_view Text) {
  return "\"" + ToUTF8Escaped(Text) + "\"";
}

// One level of a path, percent-encoded. A level of dots alone has them encoded too, so
// that no ID or table name can climb to a parent level (".." would otherwise be removed
// with the level before it on the way out, and a delete would hit the parent).
std::string FirebaseSegment(std::string_view Level) {
  if (Level.find_first_not_of('.') == std::string_view::npos) {
    std::string dots;
    for (std::size_t i = 0; i < Level.size(); ++i) dots += "%2E";
    return dots;
  }
  return URLEncode(Level);
}

// The levels of Path ("a/b"), each encoded and followed by "/"; empty levels are dropped.
std::string FirebaseLevels(std::string_view Path) {
  std::string out;
  while (!Path.empty()) {
    const std::size_t slash = Path.find('/');
    const std::string_view level = Path.substr(0, slash);
    if (!level.empty()) out += FirebaseSegment(level) + "/";
    if (slash == std::string_view::npos) break;
    Path.remove_prefix(slash + 1);
  }
  return out;
}

// A number of a query; NaN and the infinities have no JSON form, so none is sent.
std::string FirebaseNumber(double Value) {
  if (!std::isfinite(Value)) throw Exception("A query needs a finite number");
  return FloatToStr(Value, InvariantFormatSettings());
}

// A record identifier or property name written as a key of a body: the service reads "/"
// there as a path and refuses the other characters, so such a key is refused before
// anything is sent.
void CheckFirebaseKey(const std::string& Key) {
  for (const char c : Key)
    if (c == '.' || c == '#' || c == '$' || c == '[' || c == ']' || c == '/' ||
        static_cast<unsigned char>(c) < 32 || c == 127)
      throw Exception("'" + Key +
                      "' cannot be a key: keys hold none of . # $ [ ] / and no control "
                      "character");
}

// A rule line "name=value" split at its first "=".
std::pair<std::string, std::string> FirebaseRuleLine(const TStrings& Lines, int Index) {
  return {Lines.Names(Index), Lines.ValueFromIndex(Index)};
}

// The lines of Lines as "name: value", joined by ", " and CR.
std::string FirebaseRuleMembers(const TStrings& Lines, std::string_view Indent) {
  std::string out;
  for (int i = 0; i < Lines.Count(); ++i) {
    const auto [name, value] = FirebaseRuleLine(Lines, i);
    if (i > 0) out += ", \r";
    out += std::string(Indent) + name + ": " + value;
  }
  return out;
}

}  // namespace

bool HasErrorMember(std::string_view Text) {
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  const auto* object = dynamic_cast<const TJSONObject*>(value.get());
  if (object == nullptr) return false;
  const TJSONValue* error = object->GetValue("error");
  // A number is a TJSONString too; only a string proper is the service's message.
  return error != nullptr && dynamic_cast<const TJSONString*>(error) != nullptr &&
         dynamic_cast<const TJSONNumber*>(error) == nullptr;
}

bool IsFirebaseError(const TRpcReply& Reply) {
  return !Reply.Success() || HasErrorMember(Reply.Text);
}

// --- Index rules ------------------------------------------------------------------------------

TIndexRule::TIndexRule()
    : FFields(std::make_unique<TStringList>()), FRules(std::make_unique<TStringList>()) {}

TIndexRule::~TIndexRule() = default;

void TIndexRule::SetFields(const TStrings* Value) {
  FFields->Assign(Value);
}

void TIndexRule::SetRules(const TStrings* Value) {
  FRules->Assign(Value);
}

void TIndexRule::Assign(const TPersistent* Source) {
  const auto* rule = dynamic_cast<const TIndexRule*>(Source);
  if (rule == nullptr) return TPersistent::Assign(Source);
  TableName = rule->TableName;
  FFields->Assign(rule->FFields.get());
  FRules->Assign(rule->FRules.get());
}

// --- The client -------------------------------------------------------------------------------

TWexCustomFirebase::TWexCustomFirebase(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FGeneralRules(std::make_unique<TStringList>()),
      FIndexRules(std::make_unique<TIndexRules>()) {}

TWexCustomFirebase::~TWexCustomFirebase() = default;

void TWexCustomFirebase::AfterConstruction() {
  TCloudGoogleWin::AfterConstruction();
  // The profile scope of the account base, the e-mail address and the database, each once:
  // the database needs no right to send mail.
  const std::string auth = std::string("https://") + kGoogleAPIHost + "/auth/";
  Scopes()->Clear();
  Scopes()->Add(auth + "userinfo.profile");
  Scopes()->Add(auth + "userinfo.email");
  Scopes()->Add(auth + "firebase.database");
  App()->Service = "Firebase";
  App()->DevURL = kFirebaseConsoleURL;
}

std::uint32_t TWexCustomFirebase::GetVersionNr() const {
  return MakeLong(MakeWord(1, 0), MakeWord(0, 1));
}

void TWexCustomFirebase::SetGeneralRules(const TStrings* Value) {
  FGeneralRules->Assign(Value);
}

bool TWexCustomFirebase::Ready() const noexcept {
  return !DatabaseName.empty() && !FToken_Access.empty();
}

bool TWexCustomFirebase::Succeeded(std::string_view Text) const noexcept {
  return FLastStatus >= 200 && FLastStatus < 300 && !HasErrorMember(Text);
}

std::string TWexCustomFirebase::DatabaseURL() const {
  return "https://" + DatabaseName + "." + DatabaseDomain + "/";
}

std::string TWexCustomFirebase::TableURL() const {
  return DatabaseURL() + FirebaseLevels(TableName);
}

std::string TWexCustomFirebase::RecordURL(const std::string& ID) const {
  return ID.empty() ? TableURL() : TableURL() + FirebaseSegment(ID) + "/";
}

std::string TWexCustomFirebase::JsonURL(const std::string& Address) const {
  return Address + ".json?access_token=" + URLEncode(FToken_Access);
}

TRpcClient TWexCustomFirebase::Rpc() {
  TRpcClient client(*this, IsFirebaseError);
  client.Header("Content-Type", "application/json");
  return client;
}

TRpcReply TWexCustomFirebase::Send(std::string_view Verb, const std::string& Url,
                                   std::string Body) {
  FLastStatus = 0;
  TRpcReply reply = Rpc().Send(Verb, Url, std::move(Body));
  FLastStatus = reply.Status;
  return reply;
}

std::string TWexCustomFirebase::CreateObject() {
  FLastStatus = 0;
  if (!Ready()) return std::string();
  const TRpcReply reply = Send("POST", JsonURL(TableURL()), TJSONBody().Add("ID", "").Text());
  if (IsFirebaseError(reply) || reply.Object() == nullptr) return std::string();
  return GetJSONText(reply.Object(), "name");
}

std::string TWexCustomFirebase::PatchTable(const std::string& Body) {
  const TRpcReply reply = Send("PATCH", JsonURL(TableURL()), Body);
  // The core's PATCH reads the reply only for the statuses its POST reads.
  return PostReadsReplyBody(reply.Status) ? reply.Text : std::string();
}

std::string TWexCustomFirebase::Insert(const std::string& ID, const std::string& Data) {
  FLastStatus = 0;
  if (!Ready() || ID.empty()) return std::string();
  CheckFirebaseKey(ID);
  return PatchTable(TJSONBody().AddJSON(ID, Data).Text());
}

std::string TWexCustomFirebase::BulkInsert(const std::string& Data) {
  FLastStatus = 0;
  if (!Ready()) return std::string();
  return PatchTable(Data);
}

std::string TWexCustomFirebase::Update(const std::string& ID, const std::string& Data) {
  return Insert(ID, Data);
}

std::string TWexCustomFirebase::Update(const std::string& ID, const std::string& PropertyName,
                                       const std::string& PropertyValue) {
  FLastStatus = 0;
  if (!Ready() || ID.empty()) return std::string();
  CheckFirebaseKey(ID);
  CheckFirebaseKey(PropertyName);
  const TRpcReply reply = Send("PATCH", JsonURL(RecordURL(ID)),
                               TJSONBody().Add(PropertyName, PropertyValue).Text());
  return PostReadsReplyBody(reply.Status) ? reply.Text : std::string();
}

std::string TWexCustomFirebase::Read(const std::string& ID) {
  FLastStatus = 0;
  if (!Ready()) return std::string();
  return Send("GET", JsonURL(RecordURL(ID))).Text;
}

bool TWexCustomFirebase::IDExists(const std::string& ID) {
  const std::string text = Read(ID);
  return !text.empty() && text != "null" && Succeeded(text);
}

bool TWexCustomFirebase::Delete(const std::string& ID) {
  FLastStatus = 0;
  if (!Ready() || ID.empty()) return false;
  return Send("DELETE", JsonURL(RecordURL(ID))).Status == 200;
}

bool TWexCustomFirebase::DeleteTable(const std::string& ATableName) {
  FLastStatus = 0;
  std::string levels = FirebaseLevels(ATableName);
  if (!Ready() || levels.empty()) return false;
  levels.pop_back();  // the table's address is followed directly by ".json"
  return Send("DELETE", JsonURL(DatabaseURL() + levels)).Status == 200;
}

// --- Queries ----------------------------------------------------------------------------------

std::string TWexCustomFirebase::QueryInt(const std::string& PropertyName,
                                         const std::string& KeyWord, const std::string& KeyValue,
                                         const std::string& StartAt, const std::string& EndAt,
                                         const std::string& MinValue,
                                         const std::string& MaxValue) {
  FLastStatus = 0;
  if (!Ready()) return std::string();
  const std::string orderBy = "&orderBy=" + URLEncode(FirebaseQuoted(PropertyName));
  std::string filter;
  if (!KeyWord.empty()) {
    filter = orderBy + "&equalTo=" + URLEncode(FirebaseQuoted(KeyWord));
  } else if (!KeyValue.empty()) {
    filter = orderBy + "&equalTo=" + URLEncode(KeyValue);
  } else if (!StartAt.empty() && !EndAt.empty()) {
    // The same text at both ends asks for every value that starts with it: the end gets
    // the last private-use character, which sorts after every other.
    const std::string end =
        StartAt == EndAt ? "\"" + ToUTF8Escaped(EndAt) + "\\uf8ff\"" : FirebaseQuoted(EndAt);
    filter = orderBy + "&startAt=" + URLEncode(FirebaseQuoted(StartAt)) +
             "&endAt=" + URLEncode(end);
  } else if (!MinValue.empty() && !MaxValue.empty()) {
    filter = orderBy + "&startAt=" + URLEncode(MinValue) + "&endAt=" + URLEncode(MaxValue);
  }
  const TRpcReply reply = Send("GET", JsonURL(TableURL()) + filter);
  if (IsFirebaseError(reply)) throw Exception(kQueryError);
  return reply.Text;
}

std::string TWexCustomFirebase::Query(const std::string& PropertyName,
                                      const std::string& KeyWord) {
  if (KeyWord.empty()) return std::string();
  return QueryInt(PropertyName, KeyWord, "", "", "", "", "");
}

std::string TWexCustomFirebase::Query(const std::string& PropertyName, double KeyValue) {
  return QueryInt(PropertyName, "", FirebaseNumber(KeyValue), "", "", "", "");
}

std::string TWexCustomFirebase::Query(const std::string& PropertyName, bool KeyWord) {
  return QueryInt(PropertyName, "", KeyWord ? "true" : "false", "", "", "", "");
}

std::string TWexCustomFirebase::Query(const std::string& PropertyName,
                                      const std::string& StartAt, const std::string& EndAt) {
  if (StartAt.empty() || EndAt.empty()) return std::string();
  return QueryInt(PropertyName, "", "", StartAt, EndAt, "", "");
}

std::string TWexCustomFirebase::Query(const std::string& PropertyName, double MinValue,
                                      double MaxValue) {
  return QueryInt(PropertyName, "", "", "", "", FirebaseNumber(MinValue),
                  FirebaseNumber(MaxValue));
}

// --- Rules ------------------------------------------------------------------------------------

bool TWexCustomFirebase::GetRules() {
  FLastStatus = 0;
  if (!Ready()) {
    FIndexRules->Clear();
    FGeneralRules->Clear();
    return false;
  }
  // Read aside, so that a reply refused, cut short or not the rules leaves both as they were.
  std::vector<std::unique_ptr<TIndexRule>> indexRules;
  TStringList generalRules;
  const bool read = ListedWhole([&] {
    const TRpcReply reply = Send("GET", JsonURL(DatabaseURL() + ".settings/rules"));
    if (IsFirebaseError(reply)) RaiseListingRefused(reply);
    const TJSONObject* rules = GetJSONObjectMember(reply.Object(), "rules");
    if (rules == nullptr) RaiseNotAListing(reply);
    for (int i = 0; i < rules->Count(); ++i) {
      const TJSONPair* pair = rules->Pairs(i);
      const std::string name = pair->JsonString()->Value();
      const TJSONValue* value = pair->JsonValue();
      const auto* table = dynamic_cast<const TJSONObject*>(value);
      if (table == nullptr) {
        generalRules.Add(FirebaseQuoted(name) + "=" + value->ToString());
        continue;
      }
      auto rule = std::make_unique<TIndexRule>();
      rule->TableName = name;
      for (int j = 0; j < table->Count(); ++j) {
        const TJSONPair* member = table->Pairs(j);
        const std::string memberName = member->JsonString()->Value();
        if (memberName != kIndexOn) {
          rule->Rules()->Add(FirebaseQuoted(memberName) + "=" + member->JsonValue()->ToString());
          continue;
        }
        const auto* fields = dynamic_cast<const TJSONArray*>(member->JsonValue());
        if (fields == nullptr) RaiseNotAListing(reply);
        for (int k = 0; k < fields->Count(); ++k) rule->Fields()->Add(fields->Items(k)->Value());
      }
      indexRules.push_back(std::move(rule));
    }
  });
  if (!read) return false;
  FIndexRules->Clear();
  for (std::unique_ptr<TIndexRule>& rule : indexRules) FIndexRules->Add(rule.release());
  FGeneralRules->Assign(&generalRules);
  return true;
}

std::string TWexCustomFirebase::RulesBody() const {
  std::string body = "{\r \"rules\": {";
  for (int i = 0; i < FIndexRules->Count(); ++i) {
    const TIndexRule* rule = FIndexRules->Items(i);
    if (i > 0) body += ", \r";
    body += FirebaseQuoted(rule->TableName) + ": {\r";
    const TStrings& fields = *rule->Fields();
    const TStrings& others = *rule->Rules();
    // A table read with rules but no index keeps having none.
    if (fields.Count() > 0 || others.Count() == 0) {
      body += std::string(" \"") + kIndexOn + "\": [";
      for (int f = 0; f < fields.Count(); ++f) {
        if (f > 0) body += ", ";
        body += FirebaseQuoted(fields.Strings(f));
      }
      body += "]";
      if (others.Count() > 0) body += ", \r";
    }
    body += FirebaseRuleMembers(others, " ");
    body += "\r}";
  }
  body += "\r";
  if (FGeneralRules->Count() > 0) {
    if (FIndexRules->Count() > 0) body += ", ";
    body += FirebaseRuleMembers(*FGeneralRules, "") + "\r";
  }
  body += "}\r}";
  return body;
}

bool TWexCustomFirebase::SetRules() {
  FLastStatus = 0;
  if (!Ready()) return false;
  // The rules are read without and written with the slash.
  return !IsFirebaseError(Send("PUT", JsonURL(DatabaseURL() + ".settings/rules/"), RulesBody()));
}

bool TWexCustomFirebase::AddIndexRule(const std::string& ATableName,
                                      const std::string& PropertyName) {
  // Writing rules from a model that could not be read would replace every rule of the
  // database with this one index.
  if (FIndexRules->Count() == 0 && !GetRules() && Ready()) return false;
  TIndexRule* last = nullptr;
  bool found = false;
  for (int i = 0; i < FIndexRules->Count(); ++i) {
    TIndexRule* rule = FIndexRules->Items(i);
    if (rule->TableName != ATableName) continue;
    last = rule;
    // Field names are compared exactly: the service tells "Name" from "name".
    const TStrings& fields = *rule->Fields();
    for (int f = 0; f < fields.Count(); ++f)
      if (fields.Strings(f) == PropertyName) found = true;
  }
  if (found) return true;
  if (last == nullptr) {
    auto rule = std::make_unique<TIndexRule>();
    rule->TableName = ATableName;
    last = rule.get();
    FIndexRules->Add(rule.release());
  }
  last->Fields()->Add(PropertyName);
  return SetRules();
}

// --- Tokens -----------------------------------------------------------------------------------

bool TWexCustomFirebase::TestTokens() {
  FLastStatus = 0;
  if (!Ready()) return false;
  return !IsFirebaseError(Send(
      "GET", TableURL() + ".json?shallow=true&access_token=" + URLEncode(FToken_Access)));
}

std::int32_t TWexCustomFirebase::AccessTokenLifeTime() {
  return GoogleAccessTokenLifeTime(*this, TokenInfoHost, FToken_Access);
}

}  // namespace nephora::firebase
