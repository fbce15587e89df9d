#pragma once
// The client of a hosted realtime JSON database over its REST interface. A database is one
// JSON tree; the client works on one level of it, the table (TableName, a path below the
// root, or the root itself when empty), whose children are records keyed by ID. It makes,
// writes, patches, reads, queries and deletes records, deletes tables, and reads and writes
// the database's security rules, keeping the index rules (the fields indexed per table)
// apart from the other rules. It signs in through the Google account base unchanged.
//
// Every request carries the access token in the query ("access_token"), which the log masks,
// and is judged by one rule, IsFirebaseError.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/accounts/CloudGoogleWin.h"
#include "platform/objects/Generics.h"

namespace nephora {
class TRpcClient;
class TStrings;
struct TRpcReply;
}  // namespace nephora

namespace nephora::firebase {

/// The domain below which each database has its host ("<DatabaseName>.<domain>").
inline constexpr const char* kFirebaseDatabaseDomain = "firebaseio.com";
/// The developer console, App.DevURL's default.
inline constexpr const char* kFirebaseConsoleURL = "https://console.firebase.google.com";

/// The service's error text rule: Text is a JSON object whose member "error" is a string
/// (the service's error reply, laid out or compact). A record that merely holds a member
/// named "error" of another kind, or an array, is no error.
bool HasErrorMember(std::string_view Text);
/// The service's reply rule: a status outside 2xx, or HasErrorMember of the body.
bool IsFirebaseError(const TRpcReply& Reply);

/// The fields by which the records of one table are indexed, and the table's other rules.
class TIndexRule : public TPersistent {
 public:
  TIndexRule();
  ~TIndexRule() override;
  std::string ClassName() const override { return "TIndexRule"; }

  std::string TableName;
  /// The indexed fields, one per line. Owned by the rule; setting copies the lines.
  TStrings* Fields() const noexcept { return FFields.get(); }
  void SetFields(const TStrings* Value);
  /// The table's rules besides ".indexOn", as GetRules read them, one per line as
  /// name=value where the name keeps its JSON quotes and the value is a JSON text; SetRules
  /// writes them back beside ".indexOn". Owned by the rule; setting copies the lines.
  TStrings* Rules() const noexcept { return FRules.get(); }
  void SetRules(const TStrings* Value);

  /// Copies TableName, Fields and Rules from another TIndexRule.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TStrings> FFields;
  std::unique_ptr<TStrings> FRules;
};

/// The index rules of a database; the list owns its rules.
using TIndexRules = generics::TObjectList<TIndexRule>;

/// The database client. Owns GeneralRules and IndexRules. Main thread only; every operation
/// is synchronous. Operations other than AccessTokenLifeTime need DatabaseName and an access
/// token: without them they send nothing and answer the empty text, false or nothing.
class TWexCustomFirebase : public TCloudGoogleWin {
 public:
  explicit TWexCustomFirebase(TComponent* AOwner);
  ~TWexCustomFirebase() override;
  std::string ClassName() const override { return "TWexCustomFirebase"; }

  /// The database's name: the first label of its host.
  std::string DatabaseName;
  /// The level the record operations work on: names separated by "/" (each sent
  /// percent-encoded), or empty for the root.
  std::string TableName;
  /// The domain of the database hosts (setting).
  std::string DatabaseDomain = kFirebaseDatabaseDomain;
  /// The host of Google's token information (setting).
  std::string TokenInfoHost = kGoogleAPIHost;

  /// The rules that are not index rules, one per line as name=value (the name with its JSON
  /// quotes, the value a JSON text). Setting copies the lines.
  TStrings* GeneralRules() const noexcept { return FGeneralRules.get(); }
  void SetGeneralRules(const TStrings* Value);
  /// The index rules (a list, not a published property: a generic list cannot be declared
  /// before the classes it depends on are, and the rules mirror the server only after
  /// GetRules anyway).
  TIndexRules* IndexRules() const noexcept { return FIndexRules.get(); }

  /// "https://<DatabaseName>.<DatabaseDomain>/".
  std::string DatabaseURL() const;
  /// The HTTP status of the last reply; 0 when the last operation sent nothing.
  int LastStatus() const noexcept { return FLastStatus; }

  /// A new record made by the service (POST of {"ID": ""}); its key, empty on failure.
  std::string CreateObject();
  /// Writes Data (a JSON text, sent unchanged) as record ID of the table (PATCH of the
  /// table). The reply text for the statuses the core's POST reads; empty for an empty ID.
  /// An ID holding one of . # $ [ ] / or a control character raises Exception before
  /// anything is sent.
  std::string Insert(const std::string& ID, const std::string& Data);
  /// Patches the table with Data (a JSON object of records, sent unchanged).
  std::string BulkInsert(const std::string& Data);
  /// As Insert.
  std::string Update(const std::string& ID, const std::string& Data);
  /// Sets one member of record ID to PropertyValue as a string (PATCH of the record). An ID
  /// or PropertyName that Insert would refuse raises Exception before anything is sent.
  std::string Update(const std::string& ID, const std::string& PropertyName,
                     const std::string& PropertyValue);
  /// Record ID, or the whole table when ID is empty: the reply text whatever the status.
  std::string Read(const std::string& ID);
  /// The service answered record ID with something other than "null" or an error.
  bool IDExists(const std::string& ID);
  /// Deletes record ID (an empty ID sends nothing: a table goes with DeleteTable); true for
  /// status 200.
  bool Delete(const std::string& ID);
  /// Deletes the level ATableName below the root, whatever TableName holds; true for 200.
  bool DeleteTable(const std::string& ATableName);

  // Queries of the table ordered by PropertyName: the reply text. A reply that is an error
  // raises Exception "Error: Unauthorized or incorrect database used". Texts are sent as
  // JSON strings, numbers with "." whatever the locale; NaN or an infinity raises Exception
  // before anything is sent.

  /// Records whose PropertyName equals KeyWord; nothing is sent for an empty KeyWord.
  std::string Query(const std::string& PropertyName, const std::string& KeyWord);
  std::string Query(const std::string& PropertyName, const char* KeyWord) {
    return Query(PropertyName, std::string(KeyWord));
  }
  std::string Query(const std::string& PropertyName, double KeyValue);
  std::string Query(const std::string& PropertyName, bool KeyWord);
  /// Records whose PropertyName lies from StartAt to EndAt; the same text twice asks for
  /// every value that starts with it. Nothing is sent when either is empty.
  std::string Query(const std::string& PropertyName, const std::string& StartAt,
                    const std::string& EndAt);
  std::string Query(const std::string& PropertyName, double MinValue, double MaxValue);

  /// Replaces IndexRules and GeneralRules with the database's rules: a table object becomes
  /// an index rule (its ".indexOn" fields, its other members kept in the rule's Rules), any
  /// other member a line of GeneralRules. True when the rules were read. A reply refused,
  /// cut short or not the rules (no "rules" object, an ".indexOn" that is no array) answers
  /// false with both as they were and the failure in LastError and LastErrorText. False
  /// without a request, both emptied, without a database name or a token.
  bool GetRules();
  /// Writes IndexRules (first) and GeneralRules as the database's rules; true when the
  /// service accepted them.
  bool SetRules();
  /// Makes sure the records of ATableName are indexed on PropertyName: true without a
  /// request when they are; otherwise the field is added and the rules are written once.
  /// The rules are read first when IndexRules is empty; when they cannot be read, nothing is
  /// sent and the answer is false.
  bool AddIndexRule(const std::string& ATableName, const std::string& PropertyName);

  /// A shallow read of the table; true unless the reply is an error.
  bool TestTokens() override;
  /// The seconds the access token has left, by Google's token information; 0 when unknown.
  std::int32_t AccessTokenLifeTime();

  /// HasErrorMember(Text).
  static bool HasError(std::string_view Text) { return HasErrorMember(Text); }

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;

  /// DatabaseName and an access token are set.
  bool Ready() const noexcept;
  /// The last reply had a 2xx status and Text (its text) is no error.
  bool Succeeded(std::string_view Text) const noexcept;
  std::string QueryInt(const std::string& PropertyName, const std::string& KeyWord,
                       const std::string& KeyValue, const std::string& StartAt,
                       const std::string& EndAt, const std::string& MinValue,
                       const std::string& MaxValue);

 private:
  TRpcClient Rpc();
  TRpcReply Send(std::string_view Verb, const std::string& Url, std::string Body = {});
  /// The table's address ("https://host/" and the encoded levels, each followed by "/").
  std::string TableURL() const;
  /// The record's address ending in "/", or the table's for an empty ID.
  std::string RecordURL(const std::string& ID) const;
  /// ".json" and the token query after Address.
  std::string JsonURL(const std::string& Address) const;
  std::string PatchTable(const std::string& Body);
  std::string RulesBody() const;

  std::unique_ptr<TStrings> FGeneralRules;
  std::unique_ptr<TIndexRules> FIndexRules;
  int FLastStatus = 0;
};

}  // namespace nephora::firebase
