/*
 * Tests the Dropbox datastore client against a fake HTTP service: opening, finding, listing and
 * deleting datastores, the account check behind TestTokens, the exact percent-encoded put_delta
 * change list of each write, how replies set the revision or LastError, and how a snapshot becomes
 * typed rows within the query limits. The fixture gives every test one bearer token. Its TearDown
 * checks that each request recorded by the fixture's fake carried that token and that the client
 * log never holds it. In most tests request 0 is the get_or_create_datastore call made by
 * OpenStore, so writes are counted from index 1. Change lists that must carry arbitrary text are
 * checked by decoding them in a Python script, and the file ends by handing a fake datastore
 * service to the shared write-conformance suite.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "datastores/StoreQueryTest.h"
#include "datastores/StoreWriteConformance.h"
#include "datastores/dropboxdatastore/CloudDropBoxDataStore.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FormatScope.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::dropboxdatastore {
namespace {

using test::DropBoxDataStorePreset;
using test::FakeReply;
using test::FakeService;

using Client = test::WithTokens<TWexDropBoxDataStore>;

// Joins the preset's API base with a method name and query, so routes and expected targets are
// built the same way.
std::string Api(const std::string& Method) {
  return DropBoxDataStorePreset::Api + Method;
}

// The "changes" value of a put_delta target, as it travelled.
std::string ChangesOf(const test::RecordedRequest& R) {
  // 9 is the length of "&changes=", so the value starts just after it and runs to the end of the
  // target; a target without the parameter yields an empty string.
  const std::size_t at = R.Target.find("&changes=");
  return at == std::string::npos ? std::string() : R.Target.substr(at + 9);
}

// Each change list as Python reads it (tests/data/dropboxdatastore/changes.py): per list, a
// map from each value's path to its hex (strings) or JSON text; "invalid" for a list that
// is not strict JSON once decoded.
std::vector<std::map<std::string, std::string>> DecodedChanges(
    const std::vector<std::string>& Lists) {
  // The lists pass through a file in a temporary folder that is the script's only input.
  test::TempFolder folder("nephora-dbds-changes");
  {
    std::ofstream out(folder.Path("lists"));
    // Each list is hex-encoded onto one line, so any byte in it, a newline included, reaches the
    // script without splitting the list.
    for (const std::string& list : Lists) out << HexEncode(list) << '\n';
  }
  int status = -1;
  const std::string read =
      test::RunPythonScript("dropboxdatastore/changes.py", folder.Path("lists"), status);
  // A failing script fails the test and prints what the script wrote.
  EXPECT_EQ(status, 0) << read;
  std::vector<std::map<std::string, std::string>> result;
  std::istringstream lines(read);
  // The output holds one block per list, each ended by an empty line; exactly Lists.size() blocks
  // are read, so a block that never comes leaves an empty map.
  for (std::size_t i = 0; i < Lists.size(); ++i) {
    auto& values = result.emplace_back();
    for (std::string line; std::getline(lines, line) && !line.empty();) {
      const auto tab = line.find('\t');
      // A line is either "invalid: reason" or "path<TAB>value"; values for one path are appended,
      // so a value printed over several lines is joined again.
      if (line.rfind("invalid: ", 0) == 0)
        values["invalid"] = line.substr(9);
      else
        values[line.substr(0, tab)] += line.substr(tab + 1);
    }
  }
  return result;
}

class DropBoxDataStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The token holds +, / and =, characters a query encoding would change, so TearDown's exact
    // header check also shows the token is sent as given.
    client_->SetTokens("T+/=");
    client_->Logging = true;
    // Logging into the test's own folder lets TearDown search the log for the token.
    client_->LogFileName = dir_.Path("client.log");
  }
  void TearDown() override {
    // Only requests recorded by the fixture's fake_ are checked; fakes made inside a test are not.
    for (const auto& r : fake_.Requests()) {
      SCOPED_TRACE(r.RequestLine);
      EXPECT_EQ(r.Header("Authorization"), "Bearer T+/=");
    }
    // The log is searched only if the client wrote one.
    if (FileExists(client_->LogFileName)) {
      EXPECT_EQ(ReadFileBytes(client_->LogFileName).find("T+/="), std::string::npos);
    }
  }
  // A store as get_or_create_datastore answers it: handle "h/1 x", revision 4.
  TDataStore* OpenStore() {
    // The handle holds a slash and a space, so later targets must show it as h%2F1%20x.
    fake_.On("POST", Api("get_or_create_datastore"))
        .Reply(FakeReply::Json(200, R"({"handle": "h/1 x", "rev": 4, "created": false})"));
    // This is request 0; the test's own requests follow from index 1.
    TDataStore* store = client_->CreateDataStore("Tasks");
    EXPECT_NE(store, nullptr);
    return store;
  }

  // Members are built in this order, so the folder and the fake exist before the client and are
  // destroyed after it.
  test::TempFolder dir_{"nephora-dropboxdatastore"};
  FakeService fake_{DropBoxDataStorePreset::Options()};
  std::unique_ptr<Client> client_ = MakeComponent<Client>();
};

TEST_F(DropBoxDataStore, CreateNormalisesTheNameAndKeepsTheStore) {
  // Two replies in order: the first opens the store, the second answers the later call with
  // notfound.
  fake_.On("POST", Api("get_or_create_datastore"))
      .Reply(FakeReply::Json(200, R"({"handle": "H1", "rev": 3})"))
      .Reply(FakeReply::Json(200, R"({"notfound": "x"})"));
  TDataStore* store = client_->CreateDataStore("My Store Name 2014 with a long title!");
  ASSERT_NE(store, nullptr);
  // The name is lower-cased, its spaces are dropped and the rest is percent-encoded: "...title!"
  // becomes "...title%21", sent in the query with an empty body.
  EXPECT_EQ(fake_.Request(0).Target,
            Api("get_or_create_datastore?dsid=mystorename2014withalongtitle%21"));
  EXPECT_EQ(fake_.Request(0).Body, "");
  EXPECT_EQ(store->ID(), "H1");
  EXPECT_EQ(store->Revision(), 3);
  // The store keeps the normalised name, not the one the caller passed.
  EXPECT_EQ(store->DataStoreName(), "mystorename2014withalongtitle%21");
  EXPECT_EQ(store->Owner(), client_.get());
  // A notfound reply yields no store, and the store handed out before stays usable.
  EXPECT_EQ(client_->CreateDataStore("x"), nullptr);
  // Stores handed out stay with the client, not in DataStoreList.
  EXPECT_EQ(client_->DataStoreList()->Count(), 0);
  EXPECT_EQ(store->ID(), "H1");
}

TEST_F(DropBoxDataStore, GetByNameFindsOrReportsTheMissingStore) {
  // Three replies: not found, a store with its info, and a server error.
  fake_.On("GET", Api("get_datastore"))
      .Reply(FakeReply::Json(200, R"({"notfound": "it is not there"})"))
      .Reply(FakeReply::Json(200, R"({"handle": "H2", "rev": 9, "dsid": "server name",
          "info": {"title": "Groceries", "mtime": {"T": "1389830400"}}})"))
      .Reply(FakeReply::Json(500, "{}"));
  EXPECT_EQ(client_->GetDataStoreByName("My list&#"), nullptr);
  EXPECT_EQ(client_->LastError(), "Datastore not found");
  // Unlike CreateDataStore, the name is only percent-encoded, not lower-cased or stripped: "My
  // list&#" goes out as My%20list%26%23.
  EXPECT_EQ(fake_.Request(0).Target, Api("get_datastore?dsid=My%20list%26%23"));
  TDataStore* store = client_->GetDataStoreByName("My list&#");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->DataStoreName(), "My list&#");  // as the caller named it
  EXPECT_EQ(store->Revision(), 9);
  EXPECT_EQ(store->Title(), "Groceries");
  // The "T" text of the info's mtime becomes the store's DateTime.
  EXPECT_EQ(store->DateTime(), EncodeDateTime(2014, 1, 16, 0, 0, 0, 0));
  // The third reply, a 500, also gives no store.
  EXPECT_EQ(client_->GetDataStoreByName("My list&#"), nullptr);
  EXPECT_EQ(client_->LastError(), "Datastore not found");  // no success or failure clears it
}

TEST_F(DropBoxDataStore, ListAndDelete) {
  // The first listing holds two stores, the second is refused with 401, and the third has an
  // object where the array belongs.
  fake_.On("GET", Api("list_datastores"))
      .Reply(FakeReply::Json(200, R"({"datastores": [{"handle": "A", "dsid": "default", "rev": 1},
                                                     {"handle": "B", "dsid": "other", "rev": 2}]})"))
      .Reply(FakeReply::Json(401, R"({"error": "token expired"})"))
      .Reply(FakeReply::Json(200, R"({"datastores": {}})"));
  fake_.On("POST", Api("delete_datastore"))
      .Reply(FakeReply::Json(200, R"({"ok": "Deleted datastore"})"))
      .Reply(FakeReply::Json(200, R"({"notfound": "x"})"));
  client_->GetDataStores();
  // A refused reply and one that is not the list raise and leave the list as it was.
  EXPECT_THROW(client_->GetDataStores(), EListingError);
  EXPECT_THROW(client_->GetDataStores(), EListingError);
  TDataStoreList& list = *client_->DataStoreList();
  ASSERT_EQ(list.Count(), 2);
  // FindByName matches the dsid, while Find and IndexOf match the handle, case-sensitively.
  EXPECT_EQ(list.FindByName("other"), list.Items(1));
  EXPECT_EQ(list.Find("A"), list.Items(0));
  EXPECT_EQ(list.IndexOf("B"), 1);
  EXPECT_EQ(list.IndexOf("b"), -1);
  EXPECT_EQ(list.Find(7), nullptr);
  // The first delete is answered ok and the second notfound, so only the first succeeds; a null
  // store returns false.
  EXPECT_TRUE(client_->DeleteDataStore(list.Items(1)));
  EXPECT_FALSE(client_->DeleteDataStore(list.Items(1)));
  EXPECT_FALSE(client_->DeleteDataStore(nullptr));
  // Request 3 follows the three listings, and the store is named by its handle.
  EXPECT_EQ(fake_.Request(3).Target, Api("delete_datastore?handle=B"));
  // Deleting does not remove the store from DataStoreList.
  EXPECT_EQ(list.Count(), 2);
}

// Both listings are one request: a reply refused, cut short, not the list or an empty object,
// or an element that is no object, fails (the list raises, the snapshot answers -1 with
// LastError) and leaves the collection as it was, the same items.
TEST_F(DropBoxDataStore, ListingsOfOneRequestReportAFailureAndKeepWhatTheyHeld) {
  TDataStore* store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Each listing gives its route, a good reply of one element, a reply whose second element is no
  // object, a call that runs it and reports success, and a probe returning the single item held or
  // null.
  const struct Listing {
    const char* Name;
    std::string Route;
    std::string Whole;
    std::string NoObject;
    std::function<bool()> Run;  // false: failed as the listing reports it
    std::function<const void*()> First;
  } listings[] = {
      {"datastores", Api("list_datastores"), R"({"datastores": [{"handle": "A"}]})",
       R"({"datastores": [{"handle": "B"}, "C"]})",
       [&] {
         try {
           client_->GetDataStores();
           return true;
         } catch (const Exception&) {
           return false;
         }
       },
       [&]() -> const void* {
         // Null unless exactly one item is held, so a failure that filled the list in part or
         // emptied it is caught.
         return client_->DataStoreList()->Count() == 1 ? client_->DataStoreList()->Items(0)
                                                       : nullptr;
       }},
      {"snapshot", Api("get_snapshot"), R"({"rows": [{"tid": "t", "rowid": "1"}]})",
       R"({"rows": [{"tid": "t", "rowid": "2"}, 3]})",
       [&] {
         // GetRecords returns the number of rows read, or a negative count on failure, which must
         // also set LastError.
         const int read = store->GetRecords();
         if (read < 0) {
           EXPECT_NE(client_->LastError(), "");
         }
         return read == 1;
       },
       [&]() -> const void* {
         return store->Rows()->Count() == 1 ? store->Rows()->Items(0) : nullptr;
       }},
  };
  for (const Listing& l : listings) {
    // The shared failure replies derived from the good reply, plus the case of a non-object
    // element.
    std::vector<test::TOneRequestFailure> failures = test::OneRequestFailures(l.Whole);
    failures.push_back({"an element that is no object", FakeReply::Json(200, l.NoObject)});
    for (const test::TOneRequestFailure& f : failures) {
      SCOPED_TRACE(std::string(l.Name) + ", " + f.Name);
      // A fresh fake for each case, so each run starts with the good reply followed by the
      // failure.
      FakeService fake(DropBoxDataStorePreset::Options());
      fake.On("GET", l.Route).Reply(FakeReply::Json(200, l.Whole)).Reply(f.Reply);
      // The first call fills the collection with its one item.
      ASSERT_TRUE(l.Run());
      const void* held = l.First();
      ASSERT_NE(held, nullptr);
      EXPECT_FALSE(l.Run());
      // The same pointer, so the failed call kept the very item and did not rebuild it.
      EXPECT_EQ(l.First(), held);
    }
  }
}

TEST_F(DropBoxDataStore, TheTokenTestAsksForTheAccount) {
  // A valid account, one with an empty uid, and a refusal.
  fake_.On("GET", DropBoxDataStorePreset::AccountInfo)
      .Reply(FakeReply::Json(200, R"({"uid": 12345, "display_name": "Ann"})"))
      .Reply(FakeReply::Json(200, R"({"uid": ""})"))
      .Reply(FakeReply::Json(401, R"({"error": "x"})"));
  EXPECT_TRUE(client_->TestTokens());
  // An empty uid counts as a failed check, as does the 401 after it.
  EXPECT_FALSE(client_->TestTokens());
  EXPECT_FALSE(client_->TestTokens());
  client_->SetTokens("");
  // With no token the check fails without a request: three requests for four calls.
  EXPECT_FALSE(client_->TestTokens());
  client_->SetTokens("T+/=");
  EXPECT_EQ(fake_.RequestCount(), 3u);
}

// The change lists of the four operations, to the byte.
TEST_F(DropBoxDataStore, ChangeListsAreWrittenExactly) {
  TDataStore* store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Five replies with revisions 5 to 9, one for each write below.
  auto& route = fake_.On("POST", Api("put_delta"));
  for (int i = 0; i < 5; ++i)
    route.Reply(FakeReply::Json(200, "{\"rev\": " + IntToStr(5 + i) + "}"));
  TDataStoreRow row;
  row.TableName = "tasks";
  row.ID = "1";
  row.Fields()->AddPair("name", "Buy milk");
  row.Fields()->AddPair("done", false);
  row.Fields()->AddPair("prio", 2);
  row.Fields()->AddPair("cost", 1.5);
  {
    // A comma decimal separator in the format settings must not change how 1.5 is written.
    const test::ScopedFormatSettings comma(test::CurrentWithDecimal(','));
    EXPECT_TRUE(store->InsertRecord(&row));
  }
  TDataStoreRow prio;
  prio.TableName = "tasks";
  prio.ID = "1";
  prio.Fields()->AddPair("prio", 2);
  EXPECT_TRUE(store->UpdateRecord(&prio));
  EXPECT_TRUE(store->DeleteRecord(&row));
  TStringList names;
  names.Add("a");
  names.Add("b");
  EXPECT_TRUE(store->DeleteFields(&row, &names));
  TDataStoreRow wide;
  // A 40-character table name and an ID with a space: the expected list shows the name cut to 32
  // characters and the space dropped, so "r 1" becomes r1.
  wide.TableName = std::string(40, 't');
  wide.ID = "r 1";
  EXPECT_TRUE(store->DeleteRecord(&wide));

  // Quotes go out as %22 and colons as %3A, while the list's brackets and commas stay literal; an
  // update puts each field as ["P", value], and deleting fields sends ["D"] for each name inside a
  // U change.
  const std::vector<std::string> expected = {
      "[[%22I%22,%22tasks%22,%221%22,%7B%22name%22%3A%22Buy%20milk%22,%22done%22%3Afalse,"
      "%22prio%22%3A2,%22cost%22%3A1.5%7D]]",
      "[[%22U%22,%22tasks%22,%221%22,%7B%22prio%22%3A[%22P%22,2]%7D]]",
      "[[%22D%22,%22tasks%22,%221%22]]",
      "[[%22U%22,%22tasks%22,%221%22,%7B%22a%22%3A[%22D%22],%22b%22%3A[%22D%22]%7D]]",
      "[[%22D%22,%22" + std::string(32, 't') + "%22,%22r1%22]]",
  };
  // One open and five deltas.
  ASSERT_EQ(fake_.RequestCount(), 6u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // Request i+1 names revision 4+i: each delta is based on the revision the previous reply gave,
    // starting from the 4 of the open.
    const auto r = fake_.Request(i + 1);
    EXPECT_EQ(r.Target.substr(0, r.Target.find("&changes=")),
              Api("put_delta?handle=h%2F1%20x&rev=" + IntToStr(4 + static_cast<int>(i))));
    EXPECT_EQ(ChangesOf(r), expected[i]);
  }
  // The last reply's revision, 9, is kept.
  EXPECT_EQ(store->Revision(), 9);

  // Nothing to send.
  TStringList none;
  EXPECT_FALSE(store->DeleteFields(&row, &none));
  EXPECT_FALSE(store->DeleteFields(nullptr, &names));
  EXPECT_FALSE(store->InsertRecord(nullptr));
  // None of these three calls sent a request.
  EXPECT_EQ(fake_.RequestCount(), 6u);
}

// Names and values holding JSON's and the query's own characters reach the service as valid
// JSON that carries them unchanged; only whole list operations go out as operations.
TEST_F(DropBoxDataStore, ChangeListsCarryEveryTextUnchanged) {
  TDataStore* store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Repeat answers every delta with revision 5.
  fake_.On("POST", Api("put_delta")).Reply(FakeReply::Json(200, R"({"rev": 5})")).Repeat();
  // Quote, backslash, the query's & # %, multibyte text up to a four-byte character, a newline,
  // and text shaped like a list operation or like the end of the list.
  const std::vector<std::string> texts = {
      "q\"uote",    "back\\slash",        "a&b#c%d", "\u00e9t\u00e9\u4e2d\U0001F600", "line\nbreak",
      "see[\"LI\"", "[\"LI\",0]trailing", "}]]"};
  std::vector<std::string> lists;
  for (const std::string& text : texts) {
    TDataStoreRow row;
    // The same text is the table, the record ID, the field name and its value, so every place it
    // lands is checked.
    row.TableName = text;
    row.ID = text;
    row.Fields()->AddPair(text, text);
    ASSERT_TRUE(store->UpdateRecord(&row));
    TStringList names;
    names.Add(text);
    ASSERT_TRUE(store->DeleteFields(&row, &names));
  }
  // Index 0 is the open; every later request is one delta, two for each text.
  for (std::size_t i = 1; i < fake_.RequestCount(); ++i)
    lists.push_back(ChangesOf(fake_.Request(i)));
  const auto decoded = DecodedChanges(lists);
  ASSERT_EQ(decoded.size(), 2 * texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    // The decoder reports strings in this hex form, so the expectations use it too.
    const std::string hex = HexEncode(texts[i], true);
    for (const auto& list : {decoded[2 * i], decoded[2 * i + 1]}) {
      ASSERT_EQ(list.count("invalid"), 0u) << list.at("invalid");
      EXPECT_EQ(list.at("0.1"), hex);  // the table
      EXPECT_EQ(list.at("0.2"), hex);  // the record
      // The fields object at 0.3 is reported by its key, which is the text itself.
      EXPECT_EQ(list.at("0.3"), "name:" + hex);
    }
    // The update puts the value as ["P", text], so the text must come back both as the key and as
    // item 1.
    EXPECT_EQ(decoded[2 * i].at("0.3." + hex + ".0"), HexEncode("P", true));
    EXPECT_EQ(decoded[2 * i].at("0.3." + hex + ".1"), hex);
    // Deleting the field sends ["D"] under the same key.
    EXPECT_EQ(decoded[2 * i + 1].at("0.3." + hex + ".0"), HexEncode("D", true));
  }
}

TEST_F(DropBoxDataStore, ValuesByKindAndListOperations) {
  TDataStore* store = OpenStore();
  ASSERT_NE(store, nullptr);
  fake_.On("POST", Api("put_delta")).Reply(FakeReply::Json(200, R"({"rev": 5})")).Repeat();
  // Each case adds one field and gives what must follow "x": in the insert. Text that is exactly
  // an LI or LC list operation goes out as that JSON, fully percent-encoded with its commas; text
  // that only begins like one, or names another code, goes out as a quoted string with its quotes
  // escaped.
  struct Case {
    const char* name;
    std::function<void(TDataStoreFields&)> add;
    const char* sent;  // after %22x%22%3A in an insert
  } const cases[] = {
      {"a list operation", [](auto& f) { f.AddPair("x", R"(["LI",0,"a"])"); },
       "%5B%22LI%22%2C0%2C%22a%22%5D"},
      {"a list of its own", [](auto& f) { f.AddPair("x", R"(["LC"])"); }, "%5B%22LC%22%5D"},
      {"data that starts like one", [](auto& f) { f.AddPair("x", R"(see ["LI")"); },
       "%22see%20%5B%5C%22LI%5C%22%22"},
      {"another code", [](auto& f) { f.AddPair("x", R"(["LX"])"); }, "%22%5B%5C%22LX%5C%22%5D%22"},
      {"a negative double", [](auto& f) { f.AddPair("x", -0.25); }, "-0.25"},
      {"true", [](auto& f) { f.AddPair("x", true); }, "true"},
      {"an empty value", [](auto& f) { f.Add()->FieldName = "x"; }, "%22%22"},
      {"a timestamp", [](auto& f) { f.AddPair("m time", 1389830400); },
       "%7B%22T%22%3A%221389830400%22%7D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDataStoreRow row;
    row.TableName = "t";
    row.ID = "r";
    c.add(*row.Fields());
    ASSERT_TRUE(store->InsertRecord(&row));
    // The last request recorded is the insert just made.
    const std::string changes = ChangesOf(fake_.Request(fake_.RequestCount() - 1));
    // The timestamp case's field name loses its space, so "m time" becomes mtime, and its integer
    // goes out as a {"T": text} object, unlike the plain 2 of prio in the exact-list test.
    const std::string name = c.name == std::string("a timestamp") ? "mtime" : "x";
    EXPECT_EQ(changes, "[[%22I%22,%22t%22,%22r%22,%7B%22" + name + "%22%3A" + c.sent + "%7D]]");
  }
}

TEST_F(DropBoxDataStore, PutDeltaRepliesSetTheRevisionOrTheError) {
  TDataStore* store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Replies in order: a new revision, a 409, a 400 with an error, a 200 whose rev is empty, and a
  // 200 reporting a conflict.
  fake_.On("POST", Api("put_delta"))
      .Reply(FakeReply::Json(200, R"({"rev": 7})"))
      .Reply(FakeReply::Json(409, R"({"error": "conflict"})"))
      .Reply(FakeReply::Json(400, R"({"error": "bad delta"})"))
      .Reply(FakeReply::Json(200, R"({"rev": ""})"))
      .Reply(FakeReply::Json(200, R"({"conflict": "rev 7 is not the latest"})"));
  TDataStoreRow row;
  row.TableName = "t";
  row.ID = "r";
  EXPECT_TRUE(store->DeleteRecord(&row));
  EXPECT_EQ(store->Revision(), 7);
  // A refused delta leaves the revision at 7.
  EXPECT_FALSE(store->DeleteRecord(&row));
  EXPECT_EQ(store->Revision(), 7);
  EXPECT_EQ(client_->LastError(), "");  // a 409's body is not read
  EXPECT_FALSE(store->DeleteRecord(&row));
  // The error text of a 400 becomes LastError.
  EXPECT_EQ(client_->LastError(), "bad delta");
  // A 200 that names no new revision is no delta applied: a later change based on the
  // revision held would not be the latest.
  EXPECT_FALSE(store->DeleteRecord(&row));
  EXPECT_EQ(store->Revision(), 7);
  // LastError then quotes the whole reply body.
  EXPECT_EQ(client_->LastError(), R"(The delta was not applied: {"rev": ""})");
  EXPECT_FALSE(store->DeleteRecord(&row));
  EXPECT_EQ(store->Revision(), 7);
  // A conflict reply fails even with status 200, and its text becomes LastError.
  EXPECT_EQ(client_->LastError(), "rev 7 is not the latest");
  // Requests 1 and 2 carry the same delete, and the second is based on the 7 that the first reply
  // gave.
  EXPECT_EQ(ChangesOf(fake_.Request(2)).size(), ChangesOf(fake_.Request(1)).size());
  EXPECT_NE(fake_.Request(2).Target.find("&rev=7&"), std::string::npos);
}

TEST_F(DropBoxDataStore, SetMetaDataWritesTheInfoRecord) {
  TDataStore* store = OpenStore();
  ASSERT_NE(store, nullptr);
  fake_.On("POST", Api("put_delta")).Reply(FakeReply::Json(200, R"({"rev": 5})"));
  // Metadata is an insert into record info of table :info, with the title as text and the date
  // time as a {"T": text} timestamp; the colon goes out as %3A, and the title's spaces and & as
  // %20 and %26.
  store->SetMetaData("Groceries & more", EncodeDateTime(2014, 1, 16, 0, 0, 0, 0));
  EXPECT_EQ(ChangesOf(fake_.Request(1)),
            "[[%22I%22,%22%3Ainfo%22,%22info%22,%7B%22title%22%3A%22Groceries%20%26%20more%22,"
            "%22mtime%22%3A%7B%22T%22%3A%221389830400%22%7D%7D]]");
}

TEST_F(DropBoxDataStore, TheSnapshotBecomesRows) {
  TDataStore* store = OpenStore();
  ASSERT_NE(store, nullptr);
  fake_.On("GET", Api("get_snapshot"))
      .Reply(FakeReply::Json(200, ReadFileBytes(DropBoxDataStorePreset::Data("snapshot.json"))))
      .Reply(FakeReply::Json(200, R"({"rows": {}})"));
  // A row held before the read must be replaced, not kept.
  store->Rows()->Add()->ID = "old";
  // snapshot.json holds two rows.
  EXPECT_EQ(store->GetRecords(), 2);
  EXPECT_EQ(fake_.Request(1).Target, Api("get_snapshot?handle=h%2F1%20x"));
  EXPECT_EQ(store->Revision(), 4);  // the snapshot's revision is not taken
  ASSERT_EQ(store->Rows()->Count(), 2);
  const TDataStoreRow& task = *store->Rows()->Items(0);
  EXPECT_EQ(task.TableName, "tasks");
  EXPECT_EQ(task.ID, "1");
  const TDataStoreFields& f = *task.Fields();
  // Kind and text of each field of row 0 in snapshot order: a timestamp arrives as text in
  // DateTimeToStr form, a large integer as a double, and the odd, gone and late values as text.
  struct Expected {
    const char* name;
    TDataStoreValue::TKind kind;
    std::string text;
  } const fields[] = {
      {"name", TDataStoreValue::vkText, "Buy milk \u00e9"},
      {"done", TDataStoreValue::vkBoolean, "false"},
      {"prio", TDataStoreValue::vkInteger, "2"},
      {"cost", TDataStoreValue::vkDouble, "1.5"},
      {"tags", TDataStoreValue::vkText, "a#b"},
      {"due", TDataStoreValue::vkText, DateTimeToStr(EncodeDateTime(2014, 1, 16, 0, 0, 0, 0))},
      {"odd", TDataStoreValue::vkText, ""},
      {"huge", TDataStoreValue::vkDouble, "12345678901"},
      {"gone", TDataStoreValue::vkText, "null"},
      {"late", TDataStoreValue::vkText, ""},
  };
  ASSERT_EQ(f.Count(), static_cast<int>(std::size(fields)));
  for (int i = 0; i < f.Count(); ++i) {
    SCOPED_TRACE(fields[i].name);
    EXPECT_EQ(f.Items(i)->FieldName, fields[i].name);
    EXPECT_EQ(f.Items(i)->Value.Kind(), fields[i].kind);
    EXPECT_EQ(f.Items(i)->Value.ToString(), fields[i].text);
  }
  EXPECT_EQ(f.FieldByName("prio").AsInteger(), 2);
  // A missing field gives an empty value rather than failing.
  EXPECT_TRUE(f.FieldByName("missing").IsEmpty());
  EXPECT_EQ(store->Rows()->Find("x"), store->Rows()->Items(1));
  EXPECT_EQ(store->Rows()->Find(1), store->Rows()->Items(0));
  // One past the largest numeric ID, 1; the non-numeric x is skipped.
  EXPECT_EQ(store->GetNewID(), "2");

  // A reply without a rows array is no snapshot: it leaves them.
  EXPECT_EQ(store->GetRecords(), -1);
  EXPECT_NE(client_->LastError().find("not a listing"), std::string::npos) << client_->LastError();
  EXPECT_EQ(store->Rows()->Count(), 2);
}

// A snapshot is one reply: more rows than MaxQueryRows, or more text than MaxQueryBytes,
// read nothing (-1) and leave the rows as they were, with LastError naming the limit.
TEST_F(DropBoxDataStore, ASnapshotPastItsBoundReadsNothing) {
  TDataStore* store = OpenStore();
  ASSERT_NE(store, nullptr);
  const std::string snapshot = ReadFileBytes(DropBoxDataStorePreset::Data("snapshot.json"));
  auto& route = fake_.On("GET", Api("get_snapshot"));
  // One reply for each limit case and one more for the final read.
  for (std::size_t i = 0; i <= std::size(test::kPagePastTheLimit); ++i)
    route.Reply(FakeReply::Json(200, snapshot));
  store->Rows()->Add()->ID = "old";
  for (const test::TQueryLimitCase& c : test::kPagePastTheLimit) {
    SCOPED_TRACE(c.Name);
    // Each case sets limits that the two-row snapshot exceeds, either by rows or by bytes.
    test::SetQueryLimits(*client_, c);
    EXPECT_EQ(store->GetRecords(), -1);
    EXPECT_NE(client_->LastError().find(c.Error), std::string::npos) << client_->LastError();
    ASSERT_EQ(store->Rows()->Count(), 1);
    EXPECT_EQ(store->Rows()->Items(0)->ID, "old");
  }
  // With three rows allowed and the default byte bound, the same snapshot reads its two rows.
  client_->SetMaxQueryRows(3);
  client_->SetMaxQueryBytes(kDefaultMaxQueryBytes);
  EXPECT_EQ(store->GetRecords(), 2);
}

TEST(DropBoxDataStoreRecords, NewIDsAndRefusedCopies) {
  // A store made directly, with no client.
  TDataStore store;
  // A store with no rows gives 1.
  EXPECT_EQ(store.GetNewID(), "1");
  for (const char* id : {"3", "10", "x", "7b"}) store.Rows()->Add()->ID = id;
  // The non-numeric IDs x and 7b are skipped: the largest numeric ID is 10, so the next is 11.
  EXPECT_EQ(store.GetNewID(), "11");
  store.Rows()->Add()->ID = "99999999999999999999999";
  // With a 23-digit ID held, the next ID is 1000000000000000000.
  EXPECT_EQ(store.GetNewID(), "1000000000000000000");
  // Rows and stores define no copy: the platform's assignment refuses it.
  TDataStoreRow row;
  EXPECT_THROW(store.Rows()->Items(0)->Assign(&row), EConvertError);
  TDataStoreList list;
  EXPECT_THROW(list.Add()->Assign(&store), EConvertError);
  EXPECT_EQ(store.GetRecords(), 0);  // no client: nothing to ask
}

// The write suite's service: the datastore "tasks" holding one record, r1 of the table t,
// whose fields and revision the fake holds. A delta must name the datastore's current
// revision: one based on another is answered with a conflict and not applied, as the
// service does; an applied one sets the fields it puts and answers the new revision.
struct DropBoxDataStoreWrites {
  // One writer: its own client and the store it writes through; Row is that store's first row, the
  // record r1.
  struct Rig {
    std::unique_ptr<Client> FClient = MakeComponent<Client>();
    TDataStore* FStore = nullptr;
    TDataStoreRow& Row() const { return *FStore->Rows()->Items(0); }
  };
  static FakeService::Options Fake() { return DropBoxDataStorePreset::Options(); }
  static void Serve(FakeService& Fake, std::shared_ptr<test::TServiceRecord> Record) {
    // Opening answers the handle h1 at whatever revision the record holds.
    Fake.On("POST", Api("get_or_create_datastore")).Serve([Record](const test::RecordedRequest&) {
      return FakeReply::Json(
          200, R"({"handle": "h1", "rev": )" + std::to_string(Record->Revision()) + "}");
    });
    // The snapshot shows r1 of table t, with each recorded field given as a JSON string.
    Fake.On("GET", Api("get_snapshot")).Serve([Record](const test::RecordedRequest&) {
      std::string data;
      for (const auto& [name, text] : Record->Fields())
        data += (data.empty() ? "\"" : ", \"") + name + "\": \"" + text + "\"";
      return FakeReply::Json(200, R"({"rows": [{"tid": "t", "rowid": "r1", "data": {)" + data +
                                      R"(}}], "rev": )" + std::to_string(Record->Revision()) + "}");
    });
    Fake.On("POST", Api("put_delta")).Serve([Record](const test::RecordedRequest& Request) {
      // The current revision must appear as &rev=N& in the target, where put_delta carries it
      // before &changes=; otherwise a 200 conflict reply is sent and nothing is written.
      if (Request.Target.find("&rev=" + std::to_string(Record->Revision()) + "&") ==
          std::string::npos)
        return FakeReply::Json(200, R"({"conflict": "the delta is based on an older revision"})");
      // Write stores the values the delta puts and returns the new revision, which the reply
      // names.
      return FakeReply::Json(
          200, R"({"rev": )" + std::to_string(Record->Write(Sent(Request), true)) + "}");
    });
  }
  static void Open(Rig& R) {
    R.FClient->SetTokens("T+/=");
    R.FStore = R.FClient->CreateDataStore("Tasks");
    ASSERT_NE(R.FStore, nullptr);
    // The snapshot must give exactly the one row.
    ASSERT_EQ(R.FStore->GetRecords(), 1);
  }
  // The datastore object holds the one row of the record and the revision the next delta is
  // based on: a second writer over it writes that row.
  static void OpenBeside(Rig& Second, Rig& First) { Second.FStore = First.FStore; }
  static void Set(Rig& R, const std::string& Field, const std::string& Value) {
    // Only a field already in the row under that name is changed; an unknown name changes nothing.
    for (TDataStoreField* field : *R.Row().Fields())
      if (field->FieldName == Field) field->Value = TDataStoreValue(Value);
  }
  static void Post(Rig& R) {
    // The whole row is sent as an update, and LastError is shown if it is refused.
    ASSERT_TRUE(R.FStore->UpdateRecord(&R.Row())) << R.FClient->LastError();
  }
  static test::TFieldTexts Shown(Rig& R) {
    test::TFieldTexts shown;
    for (const TDataStoreField* field : *R.Row().Fields())
      shown[field->FieldName] = field->Value.ToString();
    return shown;
  }
  // The values a delta puts into the record's fields.
  static test::TFieldTexts Sent(const test::RecordedRequest& Request) {
    test::TFieldTexts sent;
    // The first change's item 3 is its field object; each ["P", value] entry gives its value,
    // while a ["D"] entry has one item and is skipped. Any other shape gives an empty map.
    const std::unique_ptr<TJSONValue> changes = ParseJSONValue(URLDecode(ChangesOf(Request)));
    const auto* list = dynamic_cast<const TJSONArray*>(changes.get());
    const auto* change = list != nullptr && list->Count() > 0
                             ? dynamic_cast<const TJSONArray*>(list->Items(0))
                             : nullptr;
    const auto* fields = change != nullptr && change->Count() > 3
                             ? dynamic_cast<const TJSONObject*>(change->Items(3))
                             : nullptr;
    for (int i = 0; fields != nullptr && i < fields->Count(); ++i) {
      const auto* put = dynamic_cast<const TJSONArray*>(fields->Pairs(i)->JsonValue());
      if (put != nullptr && put->Count() > 1)
        sent[fields->Pairs(i)->JsonString()->Value()] = put->Items(1)->Value();
    }
    return sent;
  }
};

}  // namespace
}  // namespace nephora::dropboxdatastore

namespace nephora::test {
// Runs the shared write-conformance suite with these traits under the DropBoxDataStore name.
NEPHORA_CONFORMANCE(DropBoxDataStore, StoreWriteConformance,
                    nephora::dropboxdatastore::DropBoxDataStoreWrites);
}  // namespace nephora::test
