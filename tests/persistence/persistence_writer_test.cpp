/*
 * Tests TCloudWriter's JSON output. It covers a byte-exact golden document, the "$type" member
 * following ClassTypeVariable and references supplied through an ICloudPersistenceIO. It also
 * checks the written form of every property kind, exclusion lists and write hooks, property order,
 * errors raised by the JSON writer, WriteArray and the setters that change the process-wide
 * settings. Several tests push their documents onto WrittenDocuments. At program end a global
 * environment hands them all to a Python script that checks each one with python3's json module.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PersistenceFixture.h"
#include "persistence/CloudJSONWriter.h"
#include "persistence/CloudPersistence.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"
#include "support/PythonScript.h"

namespace nephora::sample {
namespace {

// With AStoreSecrets true the writer also writes properties it treats as secret, such as Password.
std::string Write(TObject* AObject, bool AStoreSecrets = false) {
  return WriteToText(AObject, AStoreSecrets);
}

struct ExampleFixture : TRootFixture {};

// The golden file fixes the exact bytes, so any change to member order, spacing or number form
// fails here.
TEST_F(ExampleFixture, ExampleIsWrittenByteExact) {
  TSampleShape shape;
  shape.FillExample(Button);
  const std::string golden = Golden("sample-shape.json");
  EXPECT_EQ(Write(&shape), golden);

  // With an empty ClassTypeVariable no "$type" member is written, so the expected text is the
  // golden one with both "$type" members and their commas removed.
  TCloudPersistence::ClassTypeVariable = "";
  std::string untyped = golden;
  for (const std::string member : {"\"$type\":\"TSampleShape\",", "\"$type\":\"TSamplePoint\","})
    untyped.erase(untyped.find(member), member.size());
  EXPECT_EQ(Write(&shape), untyped);
}

/// Gives identifiers for plain shapes (not their descendants) while Share is set.
class ShapeReferences : public TObject, public ICloudPersistenceIO {
 public:
  // Creating objects is never needed by these writer tests, so every name gives nullptr.
  std::unique_ptr<TObject> CreateObjectByName(const std::string&, const TClass*) override {
    return nullptr;
  }
  // The exact class name is compared, so descendants such as TLinkedShape are written in full, and
  // Share switches references off for a case.
  bool IsReferenceClass(const TClass* AClass) override {
    return Share && AClass != nullptr && AClass->ClassName() == "TSampleShape";
  }
  // The cast holds because IsReferenceClass admits only TSampleShape; a shape with caption "Disc"
  // gives "ref:Disc".
  std::string GetObjectReference(TObject* AObject) override {
    return "ref:" + static_cast<TSampleShape*>(AObject)->Caption;
  }
  TObject* FindObjectByReference(const std::string&) override { return nullptr; }
  void ObjectAddedToList(TObject*, TObject*) override {}
  bool Share = true;
};

// Partner sorts between OnClick and Points. Nil is written as an empty string, a reference as its
// text and anything else as a full nested object.
TEST_F(ExampleFixture, PartnerStandsBetweenOnClickAndPoints) {
  TSampleShape other;
  other.Caption = "Disc";
  ShapeReferences references;
  struct Case {
    const char* name;
    TSampleShape* partner;
    bool byReference;
    std::string expected;
  } const cases[] = {
      {"nil", nullptr, false, R"("OnClick":null,"Partner":"","Points")"},
      {"reference", &other, true, R"("OnClick":null,"Partner":"ref:Disc","Points")"},
      {"nested", &other, false,
       R"("OnClick":null,"Partner":{"$type":"TSampleShape","Caption":"Disc","Color":"#000000",)"
       R"("Holes":[],"Kind":0,"Lines":[],"OnClick":null,"Points":[],"Ratio":0,"Target":"",)"
       R"("Visible":false},"Points")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLinkedShape shape;
    shape.FillExample(Button);
    shape.Partner = c.partner;
    references.Share = c.byReference;
    TMemoryStream stream;
    {
      TCloudWriter writer(stream);
      writer.SetIOReference(&references);
      writer.Write(&shape);
    }
    const std::string text(stream.Memory(), static_cast<std::size_t>(stream.Size()));
    WrittenDocuments().push_back(text);
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    // The document must still open with the linked shape itself, so the reference provider only
    // replaces its partner.
    EXPECT_EQ(text.rfind(R"({"$type":"TLinkedShape","Caption":"Box",)", 0), 0u) << text;
  }
}

// With Share set, the root shape itself would be written as a reference string, and the JSON
// writer refuses a top-level value that is no object or array.
TEST_F(ExampleFixture, ReferenceProviderReplacesTheWholeObject) {
  // The document itself cannot be a string.
  TSampleShape shape;
  ShapeReferences references;
  TMemoryStream stream;
  TCloudWriter writer(stream);
  writer.SetIOReference(&references);
  EXPECT_THROW(writer.Write(&shape), TCloudJSONWriter::EObjectOrArrayExpected);
}

/// The settings object with every kind filled in.
struct KindsFixture : ExampleFixture {
  TSampleSettings settings;
  // Owned by the fixture so that it lives as long as the settings that point to it.
  std::unique_ptr<TSampleShape> loose = std::make_unique<TSampleShape>();

  // FillSettings gives every property kind a value, using the fixture's form and button.
  KindsFixture() { FillSettings(settings, *Form, Button, loose.get()); }
};

// Uppercase hexadecimal, two digits per byte with the high nibble first, e.g. byte 0x0A gives
// "0A".
std::string Hex(const std::string& ABytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : ABytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The root object is set so that OnClick is written as the name of the root's published method,
// "ShapeClick".
TEST_F(KindsFixture, EveryKindHasItsForm) {
  TCloudPersistence::FRootObject = Form.get();
  const std::string text = Write(&settings);
  struct Case {
    const char* name;
    std::string member;
  } const cases[] = {
      {"64-bit integer", R"("Big":1099511627776,)"},
      {"string escaped to ASCII", R"("Caption":"Caf\u00E9 \u0022quoted\u0022",)"},
      {"colour", R"("Color":"#F44336",)"},
      {"integer", R"("Count":-7,)"},
      {"Boolean", R"("Flag":true,)"},
      {"font, then IsFMX after Size",
       R"("Font":{"$type":"TFont","Color":"#000000","Height":-11,"Name":"Tahoma","Size":8,)"
       R"("IsFMX":false,"Style":0},)"},
      {"enumeration", R"("Kind":2,)"},
      {"set of first and third members", R"("Kinds":5,)"},
      {"character", R"("Letter":"Q",)"},
      {"dictionary in enumeration order",
       R"("Library":[{"zulu":{"$type":"TSampleShape","Caption":"Z",)"},
      {"string list", R"("Lines":["one","two"],)"},
      {"generic list of strings", R"("Names":["x","y"],)"},
      {"gcNull", R"("NoColor":"gcNull",)"},
      {"generic list of integers", R"("Numbers":[1,-2],)"},
      {"event through the root object", R"("OnClick":"ShapeClick",)"},
      {"picture as hexadecimal text", R"("Picture":")" + Hex(SamplePngBytes()) + "\","},
      {"read-only property", R"("PointCount":1,)"},
      {"pointer list", R"("Pointers":[{"$type":"TSampleShape","Caption":"L",)"},
      {"collection", R"("Points":[{"$type":"TSamplePoint","X":3,"Y":4}],)"},
      {"float with 15 digits", R"("Ratio":0.333333333333333,)"},
      {"write-only property", R"("SecretCode":null,)"},
      {"translucent alpha colour", R"("Shade":"#80102030",)"},
      {"generic list of objects", R"("Shapes":[{"$type":"TSampleShape","Caption":"A",)"},
      {"date-time", R"("Stamp":45000.25,)"},
      {"system colour resolved", R"("SystemColor":"#F0F0F0",)"},
      {"component by name", R"("Target":"Button1",)"},
      {"opaque alpha colour", R"("Tint":"#F44336",)"},
      {"generic list of doubles", R"("Values":[0.25,1E300]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(text.find(c.member), std::string::npos) << text;
  }
  // Dictionary entries follow the dictionary's enumeration order, not name order, so "zulu" is
  // written before "alpha".
  EXPECT_NE(text.find(R"("alpha":{"$type":"TSampleShape","Caption":"B",)"), std::string::npos);
  EXPECT_LT(text.find("\"zulu\""), text.find("\"alpha\""));
  // The secret is left out unless the writer is told to store secrets.
  EXPECT_EQ(text.find("Password"), std::string::npos);
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  // Writing again with secrets stored brings back the password member.
  EXPECT_NE(Write(&settings, true).find(R"("Password":"hunter2",)"), std::string::npos);
}

// Without a root object an event is written as null, and every empty container is still written,
// as "[]" or "".
TEST_F(KindsFixture, EventWithoutRootAndEmptyContainers) {
  TSampleSettings empty;
  empty.OnClick = TNotifyEvent(Form.get(), &TSampleForm::ShapeClick);
  TCloudPersistence::FRootObject = nullptr;
  const std::string text = Write(&empty);
  for (const char* member :
       {R"("OnClick":null,)", R"("Library":[],)", R"("Lines":[],)", R"("Names":[],)",
        R"("Numbers":[],)", R"("Picture":"",)", R"("Pointers":[],)", R"("Points":[],)",
        R"("Shapes":[],)", R"("Values":[]})", R"("Target":"",)"}) {
    SCOPED_TRACE(member);
    EXPECT_NE(text.find(member), std::string::npos) << text;
  }
  // A handler the root's class does not publish gives an empty name.
  auto other = MakeComponent<TSampleForm>();
  TCloudPersistence::FRootObject = other.get();
  empty.OnClick = [](TObject*) {};
  EXPECT_NE(Write(&empty).find(R"("OnClick":"",)"), std::string::npos);
}

// TChoosyShape answers for its own properties, so its answer overrides the exclusion list in both
// directions.
TEST_F(ExampleFixture, ObjectAnswersAloneAndHooksMayWriteOrDrop) {
  TChoosyShape shape;
  shape.FillExample(Button);
  // Its own answer counts, even for names on the exclusion list.
  TCloudPersistence::FExcludeProperties = {"caption", "Ratio"};
  std::string text = Write(&shape);
  EXPECT_NE(text.find(R"("Caption":"Box")"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ratio"), std::string::npos) << text;

  // Other objects follow the list (letter case ignored).
  TSampleShape plain;
  plain.FillExample(Button);
  text = Write(&plain);
  EXPECT_EQ(text.find("Caption"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ratio"), std::string::npos) << text;
  // Cleared so that the hooked write below sees no exclusions.
  TCloudPersistence::FExcludeProperties.clear();

  TMemoryStream stream;
  {
    TCloudWriter writer(stream);
    writer.OnCustomWriteProperty = [](TObject*, const std::string& AName, TTypeKind AKind,
                                      TCloudJSONWriter& AWriter, bool& ACanWrite) {
      if (AName == "Lines") ACanWrite = false;  // dropped, no trace
      if (AName == "Kind") {
        EXPECT_EQ(AKind, tkEnumeration);
        // The hook writes its own member in the property's place, and ACanWrite false stops the
        // writer from writing the default form too.
        AWriter.WriteName("Kind").WriteString("skStar");
        ACanWrite = false;
      }
    };
    writer.OnCustomIsAssignableProperty = [](TObject*, const std::string& AName, bool& A) {
      // Once Target is not assignable, the button is written as a nested object with its class and
      // Name instead of a name string.
      if (AName == "Target") A = false;  // the component is then written as an object
    };
    writer.Write(&plain);
  }
  text.assign(stream.Memory(), static_cast<std::size_t>(stream.Size()));
  WrittenDocuments().push_back(text);
  EXPECT_EQ(text.find("Lines"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("Holes":[],"Kind":"skStar","OnClick")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("Target":{"$type":"TComponent","Name":"Button1"})"), std::string::npos)
      << text;
}

// Field order, registration order and the expected output order all differ, so only sorting can
// produce the expected text.
class TCaseOrder : public TObject {
 public:
  std::string ClassName() const override { return "TCaseOrder"; }
  int b = 2;
  int A = 1;
  int C = 3;
  int a2 = 4;
};
[[maybe_unused]] const TClass* const CaseOrderClass =
    RegisterClass<TCaseOrder, TObject>("TCaseOrder")
        .Property("b", &TCaseOrder::b)
        .Property("C", &TCaseOrder::C)
        .Property("a2", &TCaseOrder::a2)
        .Property("A", &TCaseOrder::A);

// "$type" comes first, then names sorted ignoring case: "A" before "a2" because it is a prefix,
// then "b" and "C".
TEST(CloudWriter, PropertiesSortedByNameIgnoringCaseClassMemberFirst) {
  TPersistenceSettingsGuard settings;
  TCaseOrder order;
  EXPECT_EQ(Write(&order), R"({"$type":"TCaseOrder","A":1,"a2":4,"b":2,"C":3})");
}

// Both a nil object and a picture, which is written as a string, fail as top-level values. An
// empty dictionary key fails with EEmptyName, and the text already written before the throw stays
// in the stream.
TEST(CloudWriter, ErrorsComeFromTheJsonWriterAndKeepTheTextWritten) {
  TPersistenceSettingsGuard settings;
  {
    TMemoryStream stream;
    TCloudWriter writer(stream);
    EXPECT_THROW(writer.Write(nullptr), TCloudJSONWriter::EObjectOrArrayExpected);
  }
  {
    TPicture picture;
    TMemoryStream stream;
    TCloudWriter writer(stream);
    EXPECT_THROW(writer.Write(&picture), TCloudJSONWriter::EObjectOrArrayExpected);
  }
  TSampleSettings object;
  object.Caption = "before";
  // The empty key is what raises EEmptyName when the Library is written.
  object.Library()->Add("", new TSampleShape);
  TMemoryStream stream;
  {
    TCloudWriter writer(stream);
    EXPECT_THROW(writer.Write(&object), TCloudJSONWriter::EEmptyName);
  }
  const std::string text(stream.Memory(), static_cast<std::size_t>(stream.Size()));
  EXPECT_EQ(text.rfind(R"({"$type":"TSampleSettings","Big":0,"Caption":"before",)", 0), 0u) << text;
  EXPECT_NE(text.find(R"("Library":[{)"), std::string::npos) << text;
}

// WriteArray wraps the array in an object under the given name, and each element is written as a
// full object with its own "$type".
TEST(CloudWriter, WriteArrayWritesEachObjectInTheObjectForm) {
  TPersistenceSettingsGuard settings;
  TSamplePoints points;
  points.Add()->X = 5;
  TSampleShape shape;
  shape.Caption = "S";
  TObject* const objects[] = {&shape, points.Items(0)};
  TMemoryStream stream;
  {
    TCloudWriter writer(stream);
    writer.WriteArray("Items", objects);
  }
  const std::string text(stream.Memory(), static_cast<std::size_t>(stream.Size()));
  WrittenDocuments().push_back(text);
  EXPECT_EQ(text.rfind(R"({"Items":[{"$type":"TSampleShape","Caption":"S",)", 0), 0u) << text;
  EXPECT_NE(text.find(R"(,{"$type":"TSamplePoint","X":5,"Y":0}]})"), std::string::npos) << text;
}

// The writer's setters assign the static settings, so they reach every other writer as well; the
// guard is held for that reason.
TEST(CloudWriter, SettersAlsoSetTheProcessWideSettings) {
  TPersistenceSettingsGuard settings;
  auto rootForm = MakeComponent<TSampleForm>();
  TSampleForm& root = *rootForm;
  TMemoryStream stream;
  TCloudWriter writer(stream);
  writer.SetRootObject(&root);
  writer.SetIOReference(&root);
  writer.SetExcludeProperties({"Name"});
  EXPECT_EQ(TCloudPersistence::FRootObject, &root);
  EXPECT_EQ(TCloudPersistence::FIOReference, &root);
  EXPECT_EQ(TCloudPersistence::FExcludeProperties, TCloudExcludePropertyListArray{"Name"});
}

/// At the end of the program, every document written above goes to python3's json module.
class WrittenDocumentsAreJson : public ::testing::Environment {
 public:
  // Runs once after every test. Each document is written as one line, and the script must print
  // "ok" followed by the number of documents.
  void TearDown() override {
    if (WrittenDocuments().empty()) return;
    std::string joined;
    for (const std::string& d : WrittenDocuments()) joined += d + "\n";
    const std::string name = ::testing::TempDir() + "persistence-documents.txt";
    // Binary mode keeps the separating newlines unchanged on every platform.
    std::ofstream(name, std::ios::binary) << joined;
    int status = -1;
    const std::string out = test::RunPythonScript("persistence/json_lines.py", name, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "ok " + std::to_string(WrittenDocuments().size()) + "\n");
  }
};
// Registered during static initialisation, before the tests run; googletest takes ownership of the
// environment object.
[[maybe_unused]] ::testing::Environment* const DocumentCheck =
    ::testing::AddGlobalTestEnvironment(new WrittenDocumentsAreJson);

}  // namespace
}  // namespace nephora::sample
