// The database client against the JSON-tree fake: the addresses and bodies it sends, the
// query strings, the error rule, the rules document and the token.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FirebaseTest.h"
#include "core/rpc/CloudRpc.h"
#include "datastores/StoreQueryTest.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "support/FormatScope.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"

namespace nephora::firebase {
namespace {

using test::FakeReply;
using test::FirebasePreset;

// The message a query refused by the laid-out 400 is expected to raise.
const std::string kQueryError = "Error: Unauthorized or incorrect database used";

TEST_F(FirebaseTest, AddressesOfTheRecordOperations) {
  struct Case {
    const char* Table;
    std::function<void(TWexCustomFirebase&)> Call;
    std::string Expected;
  };
  // Record addresses end in "/.json" after the ID or table, while DeleteTable takes its table from
  // the argument rather than TableName and has no slash before ".json".
  const std::vector<Case> cases = {
      {"users", [](auto& D) { D.Read("u1"); }, "GET /users/u1/.json?access_token=T0K3N"},
      {"users", [](auto& D) { D.Read(""); }, "GET /users/.json?access_token=T0K3N"},
      {"", [](auto& D) { D.Read("u1"); }, "GET /u1/.json?access_token=T0K3N"},
      {"", [](auto& D) { D.Read(""); }, "GET /.json?access_token=T0K3N"},
      // Levels and IDs are percent-encoded one by one; a "/" inside an ID stays in it.
      {"org/team one/", [](auto& D) { D.Read("\xC3\xA9/x"); },
       "GET /org/team%20one/%C3%A9%2Fx/.json?access_token=T0K3N"},
      {"other", [](auto& D) { D.DeleteTable("users"); }, "DELETE /users.json?access_token=T0K3N"},
      {"users", [](auto& D) { D.Delete("u1"); }, "DELETE /users/u1/.json?access_token=T0K3N"},
      {"users", [](auto& D) { D.Insert("u1", "{}"); }, "PATCH /users/.json?access_token=T0K3N"},
      {"users", [](auto& D) { D.BulkInsert("{}"); }, "PATCH /users/.json?access_token=T0K3N"},
      {"users", [](auto& D) { D.Update("u1", "n", "v"); },
       "PATCH /users/u1/.json?access_token=T0K3N"},
      {"users", [](auto& D) { D.CreateObject(); }, "POST /users/.json?access_token=T0K3N"},
      {"users", [](auto& D) { D.TestTokens(); },
       "GET /users/.json?shallow=true&access_token=T0K3N"},
  };
  // TableName is set per case so each call builds its address from that case's table.
  for (const Case& c : cases) {
    FDb->TableName = c.Table;
    c.Call(*FDb);
    const test::RecordedRequest r = Last();
    // Each case sends one request, so the last recorded one is the case's.
    EXPECT_EQ(r.Method + " " + r.Target, c.Expected);
    EXPECT_EQ(r.Header("Host"), FirebasePreset::Host);
    EXPECT_EQ(r.Header("Content-Type"), "application/json") << c.Expected;
    // The token travels only in the query string, never as an Authorization header.
    EXPECT_FALSE(r.HasHeader("Authorization")) << c.Expected;
  }
  EXPECT_EQ(Sent(), cases.size());

  // The database name picks the Host header, which the fake also uses to pick its tree.
  FDb->DatabaseName = "other-db";
  FDb->Read("u1");
  EXPECT_EQ(Last().Header("Host"), FirebasePreset::OtherHost);
}

// An ID or table level made of dots cannot reach the level above: it goes out encoded and
// the service refuses it, so a delete leaves the parent alone.
TEST_F(FirebaseTest, DotLevelsNeverClimbToTheParent) {
  FFake.Put("users/u1", R"({"name": "Ann"})");
  FFake.Put("keep", "1");
  // The fake decodes each level after splitting, meets ".." or "." and answers 400, so each delete
  // reports false.
  EXPECT_FALSE(FDb->Delete(".."));
  EXPECT_FALSE(FDb->Delete("."));
  EXPECT_FALSE(FDb->DeleteTable("users/.."));
  // A ".." level in the table name is encoded the same way once set as TableName.
  FDb->TableName = "users/..";
  EXPECT_FALSE(FDb->Delete("keep"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"DELETE /users/%2E%2E/.json?access_token=T0K3N",
                                               "DELETE /users/%2E/.json?access_token=T0K3N",
                                               "DELETE /users/%2E%2E.json?access_token=T0K3N",
                                               "DELETE /users/%2E%2E/keep/.json?access_token=T0K3N"}));
  // Neither the record nor the root-level value was touched.
  EXPECT_EQ(FFake.Get("users/u1"), R"({"name":"Ann"})");
  EXPECT_EQ(FFake.Get("keep"), "1");
}

// Without a database name or a token, or without the key an operation needs, nothing is
// sent; the rule lists are emptied all the same, and AddIndexRule keeps its field locally.
TEST_F(FirebaseTest, NothingIsSentWithoutWhatARequestNeeds) {
  for (const char* missing : {"database", "token"}) {
    SCOPED_TRACE(missing);
    // The "token" round keeps the database name valid, so only the missing piece differs between
    // rounds.
    FDb->DatabaseName = std::string(missing) == "database" ? "" : FirebasePreset::Database;
    FDb->SetTokens(std::string(missing) == "token" ? "" : kToken);
    // A general rule is added each round so the count check below can show it was emptied.
    FDb->GeneralRules()->Add("\".read\"=true");
    EXPECT_EQ(FDb->CreateObject(), "");
    EXPECT_EQ(FDb->Insert("u1", "{}"), "");
    EXPECT_EQ(FDb->BulkInsert("{}"), "");
    EXPECT_EQ(FDb->Update("u1", "n", "v"), "");
    EXPECT_EQ(FDb->Read("u1"), "");
    EXPECT_FALSE(FDb->IDExists("u1"));
    EXPECT_FALSE(FDb->Delete("u1"));
    EXPECT_FALSE(FDb->DeleteTable("users"));
    EXPECT_EQ(FDb->Query("name", "Ann"), "");
    EXPECT_FALSE(FDb->TestTokens());
    EXPECT_FALSE(FDb->SetRules());
    EXPECT_FALSE(FDb->GetRules());
    EXPECT_EQ(FDb->GeneralRules()->Count(), 0);
    EXPECT_FALSE(FDb->AddIndexRule("users", "name"));
    ASSERT_EQ(FDb->IndexRules()->Count(), 1);
    EXPECT_EQ(FDb->IndexRules()->Items(0)->Fields()->Text(), "name\r\n");
    // Cleared so the next round again finds exactly one index rule.
    FDb->IndexRules()->Clear();
    // A status of zero shows no reply reached the client in this round.
    EXPECT_EQ(FDb->LastStatus(), 0);
  }
  // The database name left by the "token" round is valid, so from here only the keys are missing.
  FDb->SetTokens(kToken);
  EXPECT_EQ(FDb->Insert("", "{}"), "");
  EXPECT_EQ(FDb->Update("", "{}"), "");
  EXPECT_EQ(FDb->Update("", "n", "v"), "");
  EXPECT_FALSE(FDb->Delete(""));
  EXPECT_FALSE(FDb->DeleteTable(""));
  // A table name made only of "/" counts as empty.
  EXPECT_FALSE(FDb->DeleteTable("/"));
  // A query with an empty value or an empty bound is not sent either.
  EXPECT_EQ(FDb->Query("name", ""), "");
  EXPECT_EQ(FDb->Query("name", "", "B"), "");
  EXPECT_EQ(FDb->Query("name", "A", ""), "");
  // Covers both parts: no request went out at all.
  EXPECT_EQ(Sent(), 0u);
}

// A key the service cannot take as one level (it reads "/" as a path and refuses the
// others) is refused before anything is sent, as a record identifier and as a property name,
// also through the object writers; so are query numbers without a JSON form.
TEST_F(FirebaseTest, KeysTheServiceCannotTakeAreRefusedBeforeSending) {
  // The five characters the fake refuses in a level, the slash, NUL and some control characters
  // including DEL.
  const std::string forbidden[] = {".", "#", "$", "[", "]", "/", std::string(1, '\0'),
                                   "\x01", "\n", "\x1F", "\x7F"};
  for (const std::string& c : forbidden) {
    // The bad character sits between letters, so it must be found anywhere in the key.
    const std::string key = "alice" + c + "role";
    SCOPED_TRACE(testing::PrintToString(key));
    EXPECT_THROW(FDb->Insert(key, "{}"), Exception);
    EXPECT_THROW(FDb->Update(key, "{}"), Exception);
    EXPECT_THROW(FDb->Update(key, "name", "v"), Exception);
    // A property name is checked like a record identifier.
    EXPECT_THROW(FDb->Update("u1", key, "v"), Exception);
    auto object = std::make_unique<TFirebaseObject>();
    object->ID = key;
    // The object writers take the key from the object's ID.
    EXPECT_THROW(FDb->InsertObject(object.get()), Exception);
    EXPECT_THROW(FDb->WriteObject(object.get()), Exception);
  }
  // NaN and the infinities have no JSON number form, whether as a value or as either bound.
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_THROW(FDb->Query("n", bad), Exception);
    EXPECT_THROW(FDb->Query("n", 1.0, bad), Exception);
    EXPECT_THROW(FDb->Query("n", bad, 1.0), Exception);
  }
  EXPECT_EQ(Sent(), 0u);
  // Letters beyond ASCII, blanks and dashes are keys like any other.
  FDb->Insert("\xC3\xA9l\xC3\xA8ve -1", "{}");
  // The one request shows such a key passes the checks.
  EXPECT_EQ(Sent(), 1u);
}

// Texts go out as JSON strings escaped in full, numbers with a point whatever the locale,
// each value percent-encoded; the fake runs the query on its tree.
TEST_F(FirebaseTest, QueryStrings) {
  // Every field queried below is indexed, so the fake accepts each orderBy.
  FFake.SetRules(R"({"rules": {"users": {".indexOn": ["name", "age", "active"]}}})");
  FFake.Put("users", R"({"a": {"name": "Ann", "age": 2.5, "active": true},
                         "b": {"name": "Anna", "age": 30, "active": false},
                         "c": {"name": "Bob", "age": 3},
                         "d": {"name": "a\"b\\c", "age": 1}})");
  // Decimal-comma settings hold for the rest of the test, yet 2.5 must still go out as "2.5".
  test::ScopedFormatSettings comma(test::DecimalCommaSettings());
  struct Case {
    std::function<std::string(TWexCustomFirebase&)> Call;
    std::string Filter;
    std::vector<std::string> Keys;
  };
  const std::string order = "&orderBy=%22name%22";
  const std::vector<Case> cases = {
      {[](auto& D) { return D.Query("name", "Ann", "Ann"); },
       order + "&startAt=%22Ann%22&endAt=%22Ann%5Cuf8ff%22", {"a", "b"}},
      {[](auto& D) { return D.Query("name", "A", "B"); }, order + "&startAt=%22A%22&endAt=%22B%22",
       {"a", "b"}},
      {[](auto& D) { return D.Query("name", "Ann"); }, order + "&equalTo=%22Ann%22", {"a"}},
      {[](auto& D) { return D.Query("name", "a\"b\\c"); },
       order + "&equalTo=%22a%5C%22b%5C%5Cc%22", {"d"}},
      {[](auto& D) { return D.Query("age", 2.5); }, "&orderBy=%22age%22&equalTo=2.5", {"a"}},
      {[](auto& D) { return D.Query("age", 2.5, 30.0); },
       "&orderBy=%22age%22&startAt=2.5&endAt=30", {"a", "b", "c"}},
      {[](auto& D) { return D.Query("active", true); }, "&orderBy=%22active%22&equalTo=true",
       {"a"}},
      {[](auto& D) { return D.Query("active", false); }, "&orderBy=%22active%22&equalTo=false",
       {"b"}},
  };
  for (const Case& c : cases) {
    const std::string reply = c.Call(*FDb);
    // The token comes first in the query, followed by the case's filter.
    EXPECT_EQ(Last().Target, "/users/" + std::string(kQuery) + c.Filter);
    const std::unique_ptr<TJSONValue> value = ParseJSONValue(reply);
    const auto* records = dynamic_cast<const TJSONObject*>(value.get());
    ASSERT_NE(records, nullptr) << reply;
    std::vector<std::string> keys;
    // Keys are read in the order of the reply, which the fake sorts.
    for (int i = 0; i < records->Count(); ++i) keys.push_back(records->Pairs(i)->JsonString()->Value());
    EXPECT_EQ(keys, c.Keys) << c.Filter;
  }
}

// A refused query raises, whichever way the service lays its error out; a query whose
// records hold members named "error" is no error.
TEST_F(FirebaseTest, QueryErrorsRaise) {
  FFake.SetRules(R"({"rules": {"users": {".indexOn": ["kind"]}}})");
  // A record whose "error" member is an object, and a text containing "error" :, must both come
  // back as plain data.
  FFake.Put("users", R"({"e": {"kind": "x", "error": {"code": 7}, "text": "\"error\" : no"}})");
  // The reply is the fake's compact dump, with keys sorted inside the record.
  EXPECT_EQ(FDb->Query("kind", "x"),
            R"({"e":{"error":{"code":7},"kind":"x","text":"\"error\" : no"}})");

  EXPECT_THROW(
      {
        try {
          FDb->Query("name", "Ann");  // not indexed: 400 with the laid-out error
        } catch (const Exception& e) {
          // Only this case checks the message; the 401 and 500 cases below are checked just for
          // raising.
          EXPECT_EQ(e.Message(), kQueryError);
          throw;
        }
      },
      Exception);
  // The compact layout with a wrong token must raise too, leaving 401 as the last status.
  FFake.CompactErrors(true);
  FDb->SetTokens("expired");
  EXPECT_THROW(FDb->Query("kind", "x"), Exception);
  EXPECT_EQ(FDb->LastStatus(), 401);
  FDb->SetTokens(kToken);
  // A 500 with an empty body has no error member at all and still raises.
  FFake.FailNext(500, "");
  EXPECT_THROW(FDb->Query("kind", "x"), Exception);
}

TEST(FirebaseErrorRule, OnlyAStringErrorMemberOrABadStatusIsAnError) {
  struct Case {
    int Status;
    std::string Body;
    bool Error;
  };
  // Any status but 200 is an error, even with a null body; at 200 only a top-level object whose
  // "error" member is a string counts, so an object or number member, an array, a quoted "error"
  // inside a text or a nested member do not.
  const std::vector<Case> cases = {
      {401, "{\n  \"error\" : \"Permission denied\"\n}", true},
      {401, R"({"error":"Permission denied"})", true},
      {200, R"({"error":"Permission denied"})", true},
      {500, "", true},
      {404, "null", true},
      {200, "null", false},
      {200, R"({"error": {"code": 1}})", false},
      {200, R"({"error": 5})", false},
      {200, R"([{"error": "x"}])", false},
      {200, R"({"note": "\"error\" : x"})", false},
      {200, R"({"a": {"error": "nested"}})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFirebaseError(RpcReplyOf(c.Status, c.Body)), c.Error) << c.Status << " " << c.Body;
    // HasError sees only the body, so it is compared just where the status does not already
    // decide.
    if (c.Status == 200) {
      EXPECT_EQ(TWexCustomFirebase::HasError(c.Body), c.Error) << c.Body;
    }
  }
}

// Data goes out unchanged, so a string with an escaped quote is stored the same by Insert
// and Update; Update of one member sends it as an escaped string.
TEST_F(FirebaseTest, WritesSendTheirDataUnchanged) {
  const std::string data = R"({"name":"say \"hi\"","n":1})";
  // Insert PATCHes the table with the data unchanged under its ID and returns the fake's re-dumped
  // echo, keys sorted.
  EXPECT_EQ(FDb->Insert("u1", data), R"({"u1":{"n":1,"name":"say \"hi\""}})");
  EXPECT_EQ(Last().Body, R"({"u1": {"name":"say \"hi\"","n":1}})");
  // Update with a whole record sends the same form as Insert.
  EXPECT_EQ(FDb->Update("u2", data), R"({"u2":{"n":1,"name":"say \"hi\""}})");
  EXPECT_EQ(Last().Body, R"({"u2": {"name":"say \"hi\"","n":1}})");
  // The escaped quote is stored the same both ways.
  EXPECT_EQ(FFake.Get("users/u1"), FFake.Get("users/u2"));
  EXPECT_EQ(FFake.Get("users/u1"), R"({"n":1,"name":"say \"hi\""})");

  // One member goes out as a JSON string: quote, backslash and newline escaped, the UTF-8 bytes of
  // é left as they are.
  FDb->Update("u1", "name", "a\"b\\c\n\xC3\xA9");
  EXPECT_EQ(Last().Body, "{\"name\": \"a\\\"b\\\\c\\n\xC3\xA9\"}");
  EXPECT_EQ(FFake.Get("users/u1/name"), "\"a\\\"b\\\\c\\n\xC3\xA9\"");

  // BulkInsert PATCHes the table with the object as it is, so each member becomes one record.
  FDb->BulkInsert(R"({"u3": {"n": 3}, "u4": {"n": 4}})");
  EXPECT_EQ(FFake.Get("users/u3"), R"({"n":3})");
  EXPECT_EQ(FFake.Get("users/u4"), R"({"n":4})");
  EXPECT_EQ(FDb->LastStatus(), 200);
}

TEST_F(FirebaseTest, CreateReadAndDeleteRecords) {
  // The first key from the fake's push counter; CreateObject posts a record with an empty ID
  // member.
  EXPECT_EQ(FDb->CreateObject(), "-K000001");
  EXPECT_EQ(Last().Body, R"({"ID": ""})");
  EXPECT_EQ(FFake.Get("users/-K000001"), R"({"ID":""})");
  EXPECT_TRUE(FDb->IDExists("-K000001"));
  EXPECT_EQ(FDb->Read("-K000001"), R"({"ID":""})");
  EXPECT_TRUE(FDb->Delete("-K000001"));
  // An absent record reads as "null", which IDExists takes as missing.
  EXPECT_FALSE(FDb->IDExists("-K000001")) << "null";
  EXPECT_EQ(FDb->Read("-K000001"), "null");

  // A refused request is no record, whatever text came with it.
  FFake.Put("users/u1", R"({"n": 1})");
  // With a wrong token every call below gets 401.
  FDb->SetTokens("expired");
  EXPECT_EQ(FDb->CreateObject(), "");
  EXPECT_FALSE(FDb->IDExists("u1"));
  // Read hands back the refusal text as it came, here the laid-out error.
  EXPECT_EQ(FDb->Read("u1"), "{\n  \"error\" : \"Permission denied\"\n}");
  EXPECT_FALSE(FDb->Delete("u1"));
  EXPECT_FALSE(FDb->DeleteTable("users"));
  // The refused deletes left the record in place.
  EXPECT_EQ(FFake.Get("users/u1"), R"({"n":1})");
  FDb->SetTokens(kToken);
  EXPECT_TRUE(FDb->DeleteTable("users"));
  // With the right token the whole table is gone.
  EXPECT_EQ(FFake.Get("users"), "null");
}

TEST_F(FirebaseTest, TestTokensReadsTheTableShallow) {
  // TestTokens reads this table shallowly, as the address cases show, and needs a good reply to
  // answer true.
  FFake.Put("users", R"({"u1": {"n": 1}, "u2": {"n": 2}})");
  EXPECT_TRUE(FDb->TestTokens());
  // A 401 in the compact layout also reads as failure.
  FFake.CompactErrors(true);
  FDb->SetTokens("expired");
  EXPECT_FALSE(FDb->TestTokens());
  FDb->SetTokens(kToken);
  // So does a 503 with an empty body.
  FFake.FailNext(503, "");
  EXPECT_FALSE(FDb->TestTokens());
}

// --- Rules ------------------------------------------------------------------------------------

constexpr const char* kRulesTarget = "/.settings/rules/.json?access_token=T0K3N";

TEST_F(FirebaseTest, SetRulesBodies) {
  struct Case {
    bool Index;
    bool General;
    std::string Body;
    std::string Stored;
  };
  // Bodies are laid out with "\r" breaks and index fields escaped as JSON strings; the stored form
  // is the fake's compact dump with sorted keys, so ".read" precedes "users".
  const std::vector<Case> cases = {
      {true, false, "{\r \"rules\": {\"users\": {\r \".indexOn\": [\"name\", \"a\\\"ge\"]\r}\r}\r}",
       R"({"rules":{"users":{".indexOn":["name","a\"ge"]}}})"},
      {false, true, "{\r \"rules\": {\r\".read\": true, \r\".write\": \"auth != null\"\r}\r}",
       R"({"rules":{".read":true,".write":"auth != null"}})"},
      {true, true,
       "{\r \"rules\": {\"users\": {\r \".indexOn\": [\"name\", \"a\\\"ge\"]\r}\r, "
       "\".read\": true, \r\".write\": \"auth != null\"\r}\r}",
       R"({"rules":{".read":true,".write":"auth != null","users":{".indexOn":["name","a\"ge"]}}})"},
  };
  for (const Case& c : cases) {
    // Both lists are cleared so each case sends only its own rules.
    FDb->IndexRules()->Clear();
    FDb->GeneralRules()->Clear();
    if (c.Index) {
      auto* rule = new TIndexRule;
      rule->TableName = "users";
      rule->Fields()->Add("name");
      rule->Fields()->Add("a\"ge");
      FDb->IndexRules()->Add(rule);
    }
    if (c.General) {
      FDb->GeneralRules()->Add("\".read\"=true");
      FDb->GeneralRules()->Add("\".write\"=\"auth != null\"");
    }
    EXPECT_TRUE(FDb->SetRules());
    EXPECT_EQ(Last().Method + " " + Last().Target, "PUT " + std::string(kRulesTarget));
    EXPECT_EQ(Last().Body, c.Body);
    // The fake stored the parsed body, which shows it was valid JSON.
    EXPECT_EQ(FFake.Rules(), c.Stored);
  }
  // A 400 reply to the PUT makes SetRules answer false.
  FFake.FailNext(400, "{\n  \"error\" : \"Could not parse auth rules\"\n}");
  EXPECT_FALSE(FDb->SetRules());
}

// Tables keep their other rules beside the index, so writing the rules back keeps them.
TEST_F(FirebaseTest, GetRulesKeepsEveryRule) {
  // One general rule, a table with an index beside other rules including a nested "$uid" object,
  // and a table with no index.
  FFake.SetRules(R"js({"rules": {".read": true,
                                 "users": {".indexOn": ["name"], ".write": "auth != null",
                                           "$uid": {".validate": "newData.isString()"}},
                                 "logs": {".read": false}}})js");
  ASSERT_TRUE(FDb->GetRules());
  EXPECT_EQ(Last().Method + " " + Last().Target,
            "GET /.settings/rules.json?access_token=T0K3N");
  // General rules come back as quoted-name=value lines.
  EXPECT_EQ(FDb->GeneralRules()->Text(), "\".read\"=true\r\n");
  ASSERT_EQ(FDb->IndexRules()->Count(), 2);
  // Tables follow the order of the reply, which the fake writes with sorted keys, so logs comes
  // first.
  const TIndexRule* logs = FDb->IndexRules()->Items(0);
  EXPECT_EQ(logs->TableName, "logs");
  // A table without ".indexOn" still gets an entry, holding its rules and no fields.
  EXPECT_EQ(logs->Fields()->Count(), 0);
  EXPECT_EQ(logs->Rules()->Text(), "\".read\"=false\r\n");
  const TIndexRule* users = FDb->IndexRules()->Items(1);
  EXPECT_EQ(users->TableName, "users");
  EXPECT_EQ(users->Fields()->Text(), "name\r\n");
  // Rules other than the index stay beside it, a nested object kept as one compact JSON value;
  // "$uid" sorts before ".write" because '$' is below '.'.
  EXPECT_EQ(users->Rules()->Text(),
            "\"$uid\"={\".validate\":\"newData.isString()\"}\r\n\".write\"=\"auth != null\"\r\n");

  const std::string before = FFake.Rules();
  EXPECT_TRUE(FDb->SetRules());
  // Writing the model back yields the same document.
  EXPECT_EQ(FFake.Rules(), before);
}

TEST_F(FirebaseTest, AddIndexRuleWritesOnlyANewField) {
  FFake.SetRules(R"({"rules": {".read": "auth != null",
                               "users": {".indexOn": ["name"], ".write": true}}})");
  // name is already indexed, so only the rules read goes out.
  EXPECT_TRUE(FDb->AddIndexRule("users", "name"));
  EXPECT_EQ(Sent(), 1u) << "the rules are read once, nothing is written";
  EXPECT_TRUE(FDb->AddIndexRule("users", "age"));
  EXPECT_TRUE(FDb->AddIndexRule("users", "Name")) << "field names are compared exactly";
  // A table absent from the rules gets its own ".indexOn".
  EXPECT_TRUE(FDb->AddIndexRule("posts", "date"));
  // The rules are read once, and each new field costs one PUT.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"GET /.settings/rules.json?access_token=T0K3N",
                                               "PUT " + std::string(kRulesTarget),
                                               "PUT " + std::string(kRulesTarget),
                                               "PUT " + std::string(kRulesTarget)}));
  // The general rule and the users ".write" survive, and fields keep the order they were added in.
  EXPECT_EQ(FFake.Rules(),
            R"({"rules":{".read":"auth != null","posts":{".indexOn":["date"]},)"
            R"("users":{".indexOn":["name","age","Name"],".write":true}}})");
}

// Rules that cannot be read are never replaced by a model that lacks them.
TEST_F(FirebaseTest, AddIndexRuleSendsNothingWhenTheRulesCannotBeRead) {
  // Four ways to spoil the read: a 401, a 200 whose body holds a comment and so is not JSON, a 200
  // without a "rules" member, and a 500.
  const std::vector<std::function<void()>> failures = {
      [&] { FDb->SetTokens("expired"); },
      [&] { FFake.FailNext(200, "{\n  // a comment\n  \"rules\": {}\n}"); },
      [&] { FFake.FailNext(200, R"({"other": {}})"); },
      [&] { FFake.FailNext(500, ""); },
  };
  for (const auto& fail : failures) {
    fail();
    // The queued failure is used up by the GET, and no PUT follows.
    EXPECT_FALSE(FDb->AddIndexRule("users", "name"));
    EXPECT_EQ(FDb->IndexRules()->Count(), 0);
    EXPECT_EQ(Last().Method, "GET");
    // The token is restored for the next case.
    FDb->SetTokens(kToken);
  }
  // One GET per failure and nothing else.
  EXPECT_EQ(Sent(), failures.size());
  // The fake still holds its default rules.
  EXPECT_EQ(FFake.Rules(), R"({"rules":{".read":"auth != null"}})");
}

// The rules are one request: a reply refused, cut short, not the rules or an empty object,
// or rules of the wrong kind, answer false with LastError and leave the rules as they were.
TEST_F(FirebaseTest, RulesThatCannotBeReadLeaveTheRulesHeld) {
  const std::string whole = R"({"rules": {".read": true, "users": {".indexOn": ["name"]}}})";
  std::vector<test::TOneRequestFailure> failures = test::OneRequestFailures(whole);
  // Two more failures: rules that are an array, and an ".indexOn" that is a string instead of a
  // list.
  failures.push_back({"rules that are no object", FakeReply::Json(200, R"({"rules": [1]})")});
  failures.push_back({"an index that is no list",
                      FakeReply::Json(200, R"({"rules": {"users": {".indexOn": "name"}}})")});
  for (const test::TOneRequestFailure& f : failures) {
    SCOPED_TRACE(f.Name);
    // A fake service with the preset options answers the rules address first with the whole
    // document, then with the failing reply.
    test::FakeService fake(FirebasePreset::Options());
    fake.On("GET", "/.settings/rules.json").Reply(FakeReply::Json(200, whole)).Reply(f.Reply);
    // The first read loads one table with one field and the general rule.
    ASSERT_TRUE(FDb->GetRules());
    ASSERT_EQ(FDb->IndexRules()->Count(), 1);
    const TIndexRule* users = FDb->IndexRules()->Items(0);
    EXPECT_FALSE(FDb->GetRules());
    EXPECT_NE(FDb->LastError(), 0);
    ASSERT_EQ(FDb->IndexRules()->Count(), 1);
    // The same rule object is still held, so a failed read leaves the model as it was.
    EXPECT_EQ(FDb->IndexRules()->Items(0), users);
    EXPECT_EQ(users->Fields()->Text(), "name\r\n");
    EXPECT_EQ(FDb->GeneralRules()->Text(), "\".read\"=true\r\n");
  }
}

// --- Account ----------------------------------------------------------------------------------

TEST_F(FirebaseTest, ScopesServiceAndConsole) {
  // One scope per line, each ending in "\r\n".
  EXPECT_EQ(FDb->Scopes()->Text(),
            "https://www.googleapis.com/auth/userinfo.profile\r\n"
            "https://www.googleapis.com/auth/userinfo.email\r\n"
            "https://www.googleapis.com/auth/firebase.database\r\n");
  EXPECT_EQ(FDb->App()->Service, "Firebase");
  EXPECT_EQ(FDb->App()->DevURL, kFirebaseConsoleURL);
  EXPECT_EQ(FDb->Version(), "1.0.0.1");
}

TEST_F(FirebaseTest, AccessTokenLifeTimeAsksTheTokenInformation) {
  // The token-info address answers twice: first 3599 seconds, then a 400.
  FFake.Service()
      .On("POST", FirebasePreset::TokenInfo)
      .Reply(test::FakeReply::Json(200, R"({"expires_in": 3599})"))
      .Reply(test::FakeReply::Json(400, R"({"error": "invalid_token"})"));
  EXPECT_EQ(FDb->AccessTokenLifeTime(), 3599);
  EXPECT_EQ(Last().Target, FirebasePreset::TokenInfo);
  // The token is sent as a form body, not in the address.
  EXPECT_EQ(Last().Body, "access_token=T0K3N");
  FDb->DatabaseName.clear();  // not needed here
  // The queued 400 reply gives 0.
  EXPECT_EQ(FDb->AccessTokenLifeTime(), 0);
}

TEST_F(FirebaseTest, TheTokenNeverReachesTheLog) {
  test::TempFolder folder;
  FDb->LogFileName = folder.Path("firebase.log");
  FDb->Logging = true;
  // The name index lets Query succeed and reach the log.
  FFake.SetRules(R"({"rules": {"users": {".indexOn": ["name"]}}})");
  FDb->Insert("u1", R"({"name": "Ann"})");
  FDb->Read("u1");
  FDb->Query("name", "Ann");
  // AddIndexRule adds a rules read and a rules write to the log.
  FDb->AddIndexRule("users", "age");
  FDb->Delete("u1");
  const std::vector<std::string> log = test::LogLinesWithoutStamps(folder.Path("firebase.log"));
  // At least one line per operation.
  ASSERT_GE(log.size(), 5u);
  bool sawAddress = false;
  for (const std::string& line : log) {
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
    // The address itself is logged, with the access_token parameter but never the token.
    if (line.find("/users/u1/.json?access_token=") != std::string::npos) sawAddress = true;
  }
  EXPECT_TRUE(sawAddress);
}

}  // namespace
}  // namespace nephora::firebase
