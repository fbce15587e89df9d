// The object database against the JSON-tree fake: objects stored as records of the table
// under their class key "%type", read back as objects of registered descendants only, the
// persistence layer's class key left as it was, and the hex stream helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "FirebaseTest.h"
#include "core/base/CloudJSON.h"
#include "core/rpc/CloudRpc.h"
#include "datastores/StoreQueryTest.h"
#include "datastores/StoreWriteConformance.h"
#include "persistence/CloudPersistence.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"

namespace nephora::firebase {

/// A record class of an application.
class TFirebasePerson : public TFirebaseObject {
 public:
  std::string ClassName() const override { return "TFirebasePerson"; }
  std::string Name;
  int Age = 0;
};

namespace {

[[maybe_unused]] const TClass* const FirebasePersonClass =
    RegisterClass<TFirebasePerson, TFirebaseObject>("FirebaseTests.TFirebasePerson")
        .Property("Name", &TFirebasePerson::Name)
        .Property("Age", &TFirebasePerson::Age);

TFirebasePerson* Person(TFirebaseObjectList& List, const std::string& ID, const std::string& Name,
                        int Age) {
  auto* person = new TFirebasePerson;
  person->ID = ID;
  person->Name = Name;
  person->Age = Age;
  List.Add(person);
  return person;
}

std::string Record(const std::string& ID, const std::string& Name, int Age) {
  return R"({"%type": "TFirebasePerson", "ID": ")" + ID + R"(", "Name": ")" + Name +
         R"(", "Age": )" + std::to_string(Age) + "}";
}

std::vector<std::string> Names(const TFirebaseObjectList& List) {
  std::vector<std::string> names;
  for (const TFirebaseObject* object : List)
    names.push_back(dynamic_cast<const TFirebasePerson&>(*object).Name);
  return names;
}

class FirebaseObjectsTest : public FirebaseTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(TCloudPersistence::ClassTypeVariable, "$type") << "the class key is put back";
  }
};

TEST_F(FirebaseObjectsTest, InsertGivesANewObjectABracedKey) {
  TFirebasePerson person;
  person.Name = "Ann";
  person.Age = 30;
  ASSERT_TRUE(FDb->InsertObject(&person));
  EXPECT_TRUE(std::regex_match(
      person.ID, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")))
      << person.ID;
  EXPECT_EQ(Last().Method + " " + Last().Target, "PATCH /users/" + std::string(kQuery));
  EXPECT_EQ(Last().Body, "{\"" + person.ID + "\": {\"%type\":\"TFirebasePerson\",\"Age\":30,\"ID\":\"" +
                             person.ID + "\",\"Name\":\"Ann\"}}");
  EXPECT_EQ(FFake.Get("users/" + person.ID),
            R"({"%type":"TFirebasePerson","Age":30,"ID":")" + person.ID + R"(","Name":"Ann"})");

  // The key stays; a refused write, in either error form or as a bare status, is false.
  const std::string id = person.ID;
  FDb->SetTokens("expired");
  EXPECT_FALSE(FDb->WriteObject(&person));
  FFake.CompactErrors(true);
  EXPECT_FALSE(FDb->WriteObject(&person));
  FDb->SetTokens(kToken);
  FFake.FailNext(500, "");
  EXPECT_FALSE(FDb->WriteObject(&person));
  EXPECT_EQ(person.ID, id);
  EXPECT_FALSE(FDb->InsertObject(nullptr));
  FDb->DatabaseName.clear();
  EXPECT_FALSE(FDb->InsertObject(&person)) << "nothing was stored";
  EXPECT_EQ(Sent(), 4u);
}

TEST_F(FirebaseObjectsTest, ListsAreWrittenWholeAndReportAnyFailure) {
  TFirebaseObjectList list;
  Person(list, "p1", "Ann", 30);
  Person(list, "", "Bob", 40);
  EXPECT_TRUE(FDb->InsertList(&list));
  EXPECT_TRUE(FDb->WriteList(&list));
  EXPECT_EQ(Sent(), 4u);
  for (const std::string& line : Lines()) EXPECT_EQ(line, "PATCH /users/" + std::string(kQuery));

  FFake.FailNext(401, R"({"error":"Permission denied"})");
  EXPECT_FALSE(FDb->WriteList(&list)) << "the first failed";
  EXPECT_EQ(Sent(), 6u) << "every object is attempted";
  EXPECT_FALSE(FDb->InsertList(nullptr));
  EXPECT_FALSE(FDb->WriteList(nullptr));

  EXPECT_TRUE(FDb->DeleteList(&list));
  EXPECT_EQ(FFake.Get("users"), "null");
  EXPECT_FALSE(FDb->DeleteObject(static_cast<TFirebaseObject*>(nullptr)));
  EXPECT_FALSE(FDb->DeleteList(nullptr));
}

// Only records of registered descendants of TFirebaseObject become objects: an unknown
// class, a registered class of another kind (a component) and records without a class give
// none.
TEST_F(FirebaseObjectsTest, ReadListMakesObjectsOfRegisteredRecordClassesOnly) {
  FFake.Put("users", "{\"a\": " + Record("a", "Ann", 30) + ", \"b\": " + Record("b", "Bob", 40) +
                         R"(, "c": {"%type": "TUnknownRecord", "ID": "c"},
                              "d": {"%type": "TWexFirebase", "DatabaseName": "x"},
                              "e": {"ID": "e"}, "f": 5})");
  const std::unique_ptr<TFirebaseObjectList> list = FDb->ReadList();
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(list->Items(1)->ID, "b");
  EXPECT_EQ(dynamic_cast<TFirebasePerson&>(*list->Items(1)).Age, 40);
  EXPECT_EQ(Last().Target, "/users/" + std::string(kQuery));

  TFirebaseObjectList more;
  Person(more, "z", "Zed", 1);
  EXPECT_TRUE(FDb->ReadList(&more));
  EXPECT_EQ(Names(more), (std::vector<std::string>{"Zed", "Ann", "Bob"})) << "appended";
  EXPECT_FALSE(FDb->ReadList(nullptr));
}

TEST_F(FirebaseObjectsTest, ReadListOfAnEmptyOrRefusedTable) {
  TFirebaseObjectList list;
  EXPECT_FALSE(FDb->ReadList(&list)) << "null";
  EXPECT_EQ(FDb->ReadList()->Count(), 0);
  FDb->SetTokens("expired");
  EXPECT_EQ(FDb->ReadList()->Count(), 0);
  EXPECT_THROW(FDb->ReadList(&list), Exception);
  FDb->SetTokens(kToken);
  FFake.FailNext(503, "");
  EXPECT_THROW(FDb->ReadList(&list), Exception);
}

// A table read and a query are one request each: a reply refused, cut short or not a record
// list raises and leaves the list as it was. An empty object is no table (the service answers
// "null" for an empty one) but a query that no record matches.
TEST_F(FirebaseObjectsTest, ListsOfOneRequestRaiseAndKeepWhatTheyHeld) {
  const std::string whole = "{\"a\": " + Record("a", "Ann", 30) + "}";
  const struct Listing {
    const char* Name;
    std::function<void(TFirebaseObjectList&)> Run;
    bool EmptyObjectMatchesNothing;
  } listings[] = {
      {"table", [&](TFirebaseObjectList& L) { EXPECT_TRUE(FDb->ReadList(&L)); }, false},
      {"query", [&](TFirebaseObjectList& L) { FDb->QueryList("Name", "Ann", &L); }, true},
  };
  for (const Listing& l : listings) {
    for (const test::TOneRequestFailure& f : test::OneRequestFailures(whole)) {
      SCOPED_TRACE(std::string(l.Name) + ", " + f.Name);
      test::FakeService fake(test::FirebasePreset::Options());
      fake.On("GET", "/users/.json").Reply(test::FakeReply::Json(200, whole)).Reply(f.Reply);
      TFirebaseObjectList list;
      Person(list, "z", "Zed", 1);
      l.Run(list);
      ASSERT_EQ(Names(list), (std::vector<std::string>{"Zed", "Ann"}));
      if (l.EmptyObjectMatchesNothing && f.Reply.Body == "{}")
        EXPECT_NO_THROW(l.Run(list));
      else
        EXPECT_THROW(l.Run(list), Exception);
      EXPECT_EQ(Names(list), (std::vector<std::string>{"Zed", "Ann"}));
    }
  }
}

// A table read is one reply: more records than MaxQueryRows, or more reply text than
// MaxQueryBytes, raise an error that names the bound, and the list gets nothing of it.
TEST_F(FirebaseObjectsTest, AListPastItsBoundRaisesAndAddsNothing) {
  FFake.Put("users", "{\"a\": " + Record("a", "Ann", 30) + ", \"b\": " + Record("b", "Bob", 40) +
                         ", \"c\": " + Record("c", "Cy", 50) + "}");
  for (const test::TQueryLimitCase& c : test::kPagePastTheLimit) {
    SCOPED_TRACE(c.Name);
    test::SetQueryLimits(*FDb, c);
    TFirebaseObjectList list;
    Person(list, "z", "Zed", 1);
    try {
      FDb->ReadList(&list);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(c.Error), std::string::npos) << e.Message();
    }
    EXPECT_EQ(Names(list), std::vector<std::string>{"Zed"});
    EXPECT_THROW(FDb->ReadList(), EListingError);
  }
  FDb->SetMaxQueryRows(3);
  FDb->SetMaxQueryBytes(kDefaultMaxQueryBytes);
  EXPECT_EQ(Names(*FDb->ReadList()), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
}

TEST_F(FirebaseObjectsTest, TextBeyondAsciiReadsBackIntact) {
  const std::string name = "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \"q\"";
  TFirebasePerson person;
  person.ID = "p1";
  person.Name = name;
  ASSERT_TRUE(FDb->InsertObject(&person));

  const std::unique_ptr<TFirebaseObject> read = FDb->ReadObject("p1");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ClassName(), "TFirebasePerson");
  EXPECT_EQ(dynamic_cast<TFirebasePerson&>(*read).Name, name);
  EXPECT_EQ(read->ID, "p1");

  TFirebasePerson into;
  EXPECT_TRUE(FDb->ReadObject("p1", &into));
  EXPECT_EQ(into.Name, name);
  EXPECT_EQ(into.ID, "p1");

  const std::string plain = "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
  const std::unique_ptr<TFirebaseObject> parsed = FDb->ParseJSON(Record("x", plain, 2));
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(dynamic_cast<TFirebasePerson&>(*parsed).Name, plain);
}

TEST_F(FirebaseObjectsTest, ReadObjectOfMissingOrRefusedRecords) {
  TFirebasePerson into;
  into.Name = "kept";
  EXPECT_EQ(FDb->ReadObject("none"), nullptr);
  EXPECT_FALSE(FDb->ReadObject("none", &into)) << "null";
  EXPECT_FALSE(FDb->ReadObject("none", nullptr));
  FDb->SetTokens("expired");
  EXPECT_FALSE(FDb->ReadObject("none", &into));
  EXPECT_EQ(into.Name, "kept");
  FDb->SetTokens(kToken);

  // The record's class is not consulted when an object is given.
  FFake.Put("users/q", R"({"%type": "TUnknownRecord", "ID": "q", "Name": "Quinn"})");
  EXPECT_EQ(FDb->ReadObject("q"), nullptr);
  EXPECT_TRUE(FDb->ReadObject("q", &into));
  EXPECT_EQ(into.Name, "Quinn");
}

TEST_F(FirebaseObjectsTest, QueryListsTurnRecordsIntoObjects) {
  FFake.SetRules(R"({"rules": {"users": {".indexOn": ["Name", "Age"]}}})");
  FFake.Put("users", "{\"a\": " + Record("a", "Ann", 30) + ", \"b\": " + Record("b", "Anna", 40) +
                         ", \"c\": " + Record("c", "Bob", 50) + "}");
  EXPECT_EQ(Names(*FDb->QueryList("Name", "Ann")), std::vector<std::string>{"Ann"});
  EXPECT_EQ(Names(*FDb->QueryList("Name", "Ann", "Ann")), (std::vector<std::string>{"Ann", "Anna"}));
  EXPECT_EQ(Names(*FDb->QueryList("Age", 40.0)), std::vector<std::string>{"Anna"});
  TFirebaseObjectList list;
  FDb->QueryList("Age", 35.0, 60.0, &list);
  FDb->QueryList("Name", "Bob", &list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Anna", "Bob", "Bob"}));
  const std::size_t sent = Sent();
  FDb->QueryList("Name", "Ann", nullptr);
  EXPECT_EQ(Sent(), sent) << "no list, no request";
  EXPECT_THROW(FDb->QueryList("ID", "a"), Exception) << "not indexed";
}

// Saves and loads of the object database use "%type" only while they run: a document saved
// elsewhere before or after keeps "$type", also when a load fails.
TEST_F(FirebaseObjectsTest, TheClassKeyIsTheObjectDatabasesOnlyWhileItWorks) {
  TFirebasePerson person;
  person.ID = "p1";
  const std::string before = TCloudObjectPersistence::SaveObjectToString(&person);
  ASSERT_TRUE(FDb->InsertObject(&person));
  ASSERT_NE(FDb->ReadObject("p1"), nullptr);
  EXPECT_EQ(TCloudObjectPersistence::SaveObjectToString(&person), before);
  EXPECT_EQ(before.find("%type"), std::string::npos) << before;

  FFake.Put("users/bad", R"({"ID": "bad", "Name": "x"})");
  TFirebasePerson into;
  EXPECT_THROW(FDb->ReadObject("bad", &into), ECloudReaderException) << "no class key";
  EXPECT_EQ(TCloudPersistence::ClassTypeVariable, "$type");

  TFirebasePerson made;  // a new object leaves the key alone
  EXPECT_EQ(TCloudPersistence::ClassTypeVariable, "$type");
}

TEST(FirebaseHexStreams, RoundTripAndErrors) {
  TMemoryStream bytes;
  const unsigned char data[] = {0, 171, 255};
  bytes.Write(data, sizeof data);
  EXPECT_EQ(StreamToHex(bytes), "00ABFF") << "from the first byte whatever the position";

  struct Case {
    std::string Text;
    std::string Bytes;
  };
  for (const Case& c : std::vector<Case>{{"00abff", std::string("\x00\xAB\xFF", 3)},
                                         {"00ABf", std::string("\x00\xAB", 2)},
                                         {"", ""}}) {
    const std::unique_ptr<TMemoryStream> stream = HexToStream(c.Text);
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(std::string(stream->Memory(), static_cast<std::size_t>(stream->Size())), c.Bytes)
        << c.Text;
  }
  for (const char* bad : {"0g", "00 1", "zz00"}) EXPECT_THROW(HexToStream(bad), EConvertError) << bad;
}

/// The write suite's record class.
class TFirebaseNote : public TFirebaseObject {
 public:
  std::string ClassName() const override { return "TFirebaseNote"; }
  std::string Name, City, Note;
};
[[maybe_unused]] const TClass* const FirebaseNoteClass =
    RegisterClass<TFirebaseNote, TFirebaseObject>("FirebaseTests.TFirebaseNote")
        .Property("name", &TFirebaseNote::Name)
        .Property("city", &TFirebaseNote::City)
        .Property("note", &TFirebaseNote::Note);

// The write suite's service: the table "users" holding one note object, r1, whose fields the
// fake holds; a write of an object replaces its record whole.
struct FirebaseWrites {
  struct Rig {
    std::unique_ptr<TFirebaseProbe> FDb = MakeComponent<TFirebaseProbe>();
    TFirebaseNote FNote;
  };
  // The database keeps nothing of a record it read: each object is the application's own
  // copy, and a write stores the object whole.
  static constexpr const char* NoSecondWriter =
      "the object database writes the application's object whole and keeps no record read";
  static test::FakeService::Options Fake() { return test::FirebasePreset::Options(); }
  static void Serve(test::FakeService& Fake, std::shared_ptr<test::TServiceRecord> Record) {
    Fake.On("GET", "/users/r1/.json").Serve([Record](const test::RecordedRequest&) {
      std::string record = R"({"%type": "TFirebaseNote", "ID": "r1")";
      for (const auto& [name, text] : Record->Fields())
        record += ", \"" + name + "\": \"" + text + "\"";
      return test::FakeReply::Json(200, record + "}");
    });
    Fake.On("PATCH", "/users/.json").Serve([Record](const test::RecordedRequest& Request) {
      Record->Write(Sent(Request), false);
      return test::FakeReply::Json(200, Request.Body);
    });
  }
  static void Open(Rig& R) {
    R.FDb->SetTokens("T0K3N", "ref");
    R.FDb->DatabaseName = test::FirebasePreset::Database;
    R.FDb->TableName = "users";
    ASSERT_TRUE(R.FDb->ReadObject("r1", &R.FNote));
  }
  static std::string& Member(Rig& R, const std::string& Field) {
    return Field == "name" ? R.FNote.Name : Field == "city" ? R.FNote.City : R.FNote.Note;
  }
  static void Set(Rig& R, const std::string& Field, const std::string& Value) {
    Member(R, Field) = Value;
  }
  static void Post(Rig& R) { ASSERT_TRUE(R.FDb->WriteObject(&R.FNote)); }
  static test::TFieldTexts Shown(Rig& R) {
    return {{"name", R.FNote.Name}, {"city", R.FNote.City}, {"note", R.FNote.Note}};
  }
  // The fields of the record r1 a patch of the table writes.
  static test::TFieldTexts Sent(const test::RecordedRequest& Request) {
    test::TFieldTexts sent;
    const std::unique_ptr<TJSONValue> body = ParseJSONValue(Request.Body);
    const TJSONObject* record =
        GetJSONObjectMember(dynamic_cast<const TJSONObject*>(body.get()), "r1");
    for (const char* name : {"name", "city", "note"})
      if (GetJSONMember(record, name) != nullptr) sent[name] = GetJSONText(record, name);
    return sent;
  }
};

}  // namespace
}  // namespace nephora::firebase

namespace nephora::test {
NEPHORA_CONFORMANCE(Firebase, StoreWriteConformance, nephora::firebase::FirebaseWrites);
}  // namespace nephora::test
