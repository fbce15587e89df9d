/*
 * Drives TCloudReader against the fixture's form and sample classes, and pins down how JSON
 * documents become object state. ReadInto loads a string into an existing object through a memory
 * stream. Message turns a raised Exception into its text, so tables of cases can compare outcomes
 * as strings. Tests that resolve references build the reader by hand with Provider as its IO hook,
 * because SolveReferences has to be called on the same reader after Read. Several tests change
 * persistence-wide settings, such as ClassTypeVariable, IgnoreExceptions, FExcludeProperties and
 * FRootObject, before reading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PersistenceFixture.h"
#include "persistence/CloudJSONReader.h"
#include "persistence/CloudPersistence.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"

namespace nephora::sample {
namespace {

using TJSON = TCloudJSONReader;

/// Reads ADocument into AObject with a reader whose root component is ARoot.
void ReadInto(TObject* AObject, const std::string& ADocument, TObject* ARoot = nullptr,
              const std::function<void(TCloudReader&)>& ASetup = nullptr) {
  TMemoryStream stream;
  stream.WriteBuffer(ADocument.data(), static_cast<std::int64_t>(ADocument.size()));
  // Rewinds to the start so the reader begins at the document's first byte rather than where
  // writing stopped.
  stream.SetPosition(0);
  TCloudReader reader(stream);
  if (ARoot != nullptr) reader.SetRootObject(ARoot);
  // The setup hook runs after the root is set and before Read, so it can install IO references or
  // property hooks that the read will use.
  if (ASetup) ASetup(reader);
  reader.Read(AObject);
}

// Returns "(no exception)" when the action completes, so tables can expect success and failure
// through one string comparison.
std::string Message(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

struct ReaderFixture : TRootFixture {};

TEST_F(ReaderFixture, RichGraphReadsBackWithEqualValues) {
  TSampleShape loose;
  TSampleSettings original;
  FillSettings(original, *Form, Button, &loose);
  // A value of -1 checks that a negative 64-bit number survives the round trip.
  original.Big = -1;
  TCloudPersistence::FRootObject = Form.get();
  // The second argument is true here. The copy then reads the password back, while the second
  // write further down, which leaves it out, reads back an empty password.
  const std::string text = WriteToText(&original, true);

  TSampleSettings copy;
  ReadInto(&copy, text, Form.get());
  // Writing the copy again must produce the identical text, which checks every published value at
  // once.
  EXPECT_EQ(WriteToText(&copy, true), text);
  EXPECT_EQ(copy.Big, -1);
  EXPECT_EQ(copy.Caption, original.Caption);
  EXPECT_EQ(copy.Password, "hunter2");
  // Tint is written as "#F44336" with no alpha and comes back with FF filled in.
  EXPECT_EQ(copy.Tint, 0xFFF44336u);
  EXPECT_EQ(copy.Shade, 0x80102030u);
  EXPECT_EQ(copy.NoColor, -1);
  EXPECT_EQ(copy.Target, Button);
  EXPECT_TRUE(copy.OnClick == original.OnClick);
  EXPECT_TRUE(copy.Kinds.Contains(skBox) && copy.Kinds.Contains(skStar));
  ASSERT_EQ(copy.Shapes()->Count(), 1);
  EXPECT_EQ(copy.Shapes()->Items(0)->Lines()->Text(), "inside\r\n");
  ASSERT_EQ(copy.Pointers()->Count(), 1);
  // The pointer list is filled with newly created objects rather than the original loose shape, so
  // FreePointers must release them.
  EXPECT_NE(copy.Pointers()->Items(0), &loose);  // a new object, which the caller owns
  EXPECT_EQ(static_cast<TSampleShape*>(copy.Pointers()->Items(0))->Caption, "L");
  FreePointers(copy);

  // 2 to the 40th and a fresh object's picture read from an empty text.
  original.Big = std::int64_t{1} << 40;
  TSampleSettings again;
  ReadInto(&again, WriteToText(&original), Form.get());
  EXPECT_EQ(again.Big, std::int64_t{1} << 40);
  EXPECT_EQ(again.Password, "");  // secrets are not written by default
  FreePointers(again);
}

TEST_F(ReaderFixture, ExampleDocumentFillsAShape) {
  TSampleShape shape;
  // The shape starts with items, lines and a handler so the test can show which of them the golden
  // document replaces, empties or leaves alone.
  shape.Holes()->Add()->X = 9;
  shape.Lines()->Add("old");
  shape.Points()->Add()->X = 7;
  shape.Points()->Add()->X = 8;
  shape.OnClick = TNotifyEvent(Form.get(), &TSampleForm::OtherClick);
  const TNotifyEvent handler = shape.OnClick;
  ReadInto(&shape, Golden("sample-shape.json"), Form.get());
  EXPECT_EQ(shape.Caption, "Box");
  EXPECT_EQ(shape.Color, RGB(0xF4, 0x43, 0x36));
  // The existing hole is gone, so the document's holes entry emptied the collection.
  EXPECT_EQ(shape.Holes()->Count(), 0);
  EXPECT_EQ(shape.Kind, skStar);
  EXPECT_EQ(shape.Lines()->CommaText(), "a,b");
  // The handler survives, so the golden document either leaves OnClick out or gives it as null.
  EXPECT_TRUE(shape.OnClick == handler);
  ASSERT_EQ(shape.Points()->Count(), 1);
  EXPECT_EQ(shape.Points()->Items(0)->X, 1);
  EXPECT_EQ(shape.Points()->Items(0)->Y, 2);
  EXPECT_EQ(shape.Ratio, 0.5);
  EXPECT_EQ(shape.Target, Button);
  EXPECT_TRUE(shape.Visible);
}

TEST_F(ReaderFixture, MembersInAnyOrderAndUnknownOnesSkipped) {
  TSampleShape shape;
  // Lowercase "visible" and "caption" still bind, so member names match without regard to case.
  // Unknown members are skipped whatever their value's shape: object, nested array or string.
  ReadInto(&shape, R"({"$type":"TSampleShape","visible":true,"Unknown":{"a":[1,{"b":null}]},)"
                   R"("Ratio":2,"More":[[]],"caption":"x","Kind":1,"Other":"s"})");
  EXPECT_TRUE(shape.Visible);
  EXPECT_EQ(shape.Ratio, 2);
  EXPECT_EQ(shape.Caption, "x");
  // Kind 1 maps to the second enumerator, skRound.
  EXPECT_EQ(shape.Kind, skRound);
}

TEST_F(ReaderFixture, ClassMemberIsCheckedAtEveryObject) {
  // Expected text when the class member is absent, or is not the object's first member.
  const std::string missing = "\"$type\" property not found in Object descriptor.";
  struct Case {
    const char* name;
    const char* classMember;
    std::string document;
    std::string message;
  } const cases[] = {
      {"empty object", "$type", "{}", missing},
      {"class member not first", "$type", R"({"Caption":"x","$type":"TSampleShape"})", missing},
      {"missing in a nested item", "$type", R"({"$type":"TSampleShape","Points":[{"X":1}]})",
       missing},
      {"written under another name", "%type", Golden("sample-shape.json"),
       "\"%type\" property not found in Object descriptor."},
      {"none expected", "", "{}", "(no exception)"},
      {"none expected, members read", "", R"({"Caption":"y"})", "(no exception)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty class member name switches the check off, so a bare "{}" reads without error.
    TCloudPersistence::ClassTypeVariable = c.classMember;
    TSampleShape shape;
    // The check applies at every object, so a nested point that lacks the class member fails too.
    EXPECT_EQ(Message([&] { ReadInto(&shape, c.document, Form.get()); }), c.message);
  }
}

TEST_F(ReaderFixture, ValuesByKind) {
  struct Case {
    const char* name;
    std::string members;
    std::function<void(TSampleSettings&)> check;
  } const cases[] = {
      {"null keeps simple values and a handler",
       R"("Caption":null,"Count":null,"Flag":null,"Kinds":null,"OnClick":null,"Ratio":null)",
       [](TSampleSettings& s) {
         // Each case starts from the same preset values, set in the loop below, so a check can
         // tell kept values from overwritten ones.
         EXPECT_EQ(s.Caption, "keep");
         EXPECT_EQ(s.Count, 5);
         EXPECT_TRUE(s.Flag);
         EXPECT_TRUE(s.Kinds.Contains(skCloud));
         EXPECT_TRUE(s.OnClick.Assigned());
         EXPECT_EQ(s.Ratio, 1.5);
       }},
      {"colours", R"("Color":"#F44336","NoColor":"gcNull","SystemColor":"#f0a0b1")",
       [](TSampleSettings& s) {
         EXPECT_EQ(s.Color, RGB(0xF4, 0x43, 0x36));
         EXPECT_EQ(s.NoColor, -1);
         EXPECT_EQ(s.SystemColor, RGB(0xF0, 0xA0, 0xB1));
       }},
      {"alpha colours", R"("Shade":"#80102030","Tint":"#F44336")",
       [](TSampleSettings& s) {
         EXPECT_EQ(s.Shade, 0x80102030u);
         EXPECT_EQ(s.Tint, 0xFFF44336u);
       }},
      {"read-only consumed, later members read", R"("PointCount":{"x":[1]},"Ratio":4)",
       [](TSampleSettings& s) {
         EXPECT_EQ(s.PointCount(), 0);
         EXPECT_EQ(s.Ratio, 4);
       }},
      {"write-only takes null", R"("SecretCode":null,"Count":6)",
       [](TSampleSettings& s) {
         EXPECT_EQ(s.SecretCode, 0);
         EXPECT_EQ(s.Count, 6);
       }},
      {"character, set, enumeration, 64-bit", R"("Letter":"z","Kinds":10,"Kind":3,"Big":-1)",
       [](TSampleSettings& s) {
         EXPECT_EQ(s.Letter, 'z');
         EXPECT_TRUE(s.Kinds.Contains(skRound) && s.Kinds.Contains(skCloud));
         EXPECT_FALSE(s.Kinds.Contains(skBox));
         EXPECT_EQ(s.Kind, skCloud);
         EXPECT_EQ(s.Big, -1);
       }},
      {"event bound through the root", R"("OnClick":"otherclick")",
       [](TSampleSettings& s) {
         ASSERT_TRUE(s.OnClick.Assigned());
         s.OnClick(nullptr);
       }},
      {"unknown handler name clears", R"("OnClick":"Nowhere")",
       [](TSampleSettings& s) { EXPECT_FALSE(s.OnClick.Assigned()); }},
      {"empty string reads back as nil under a component root", R"("Target":"")",
       [](TSampleSettings& s) { EXPECT_EQ(s.Target, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSampleSettings s;
    s.Caption = "keep";
    s.Count = 5;
    s.Flag = true;
    s.Kinds = {skCloud};
    s.Ratio = 1.5;
    s.Target = Button;
    s.OnClick = TNotifyEvent(Form.get(), &TSampleForm::ShapeClick);
    // The persistence-wide root is set as well as the reader's root passed below.
    TCloudPersistence::FRootObject = Form.get();
    // Each case supplies only members, which are placed after the class member inside one object.
    ReadInto(&s, R"({"$type":"TSampleSettings",)" + c.members + "}", Form.get());
    c.check(s);
  }
}

TEST_F(ReaderFixture, BadValuesRaise) {
  struct Case {
    const char* name;
    std::string members;
    std::string message;  // empty: any exception of the JSON reader
  } const cases[] = {
      {"enumeration out of range", R"("Kind":4)", "Value 4 is out of range for property Kind"},
      {"negative enumeration", R"("Kind":-1)", "Value -1 is out of range for property Kind"},
      {"set member out of range", R"("Kinds":16)", "Value 16 is out of range for property Kinds"},
      {"colour of another length", R"("Color":"#F4433")", "Invalid colour value \"#F4433\""},
      {"alpha form for a platform colour", R"("Color":"#80F44336")",
       "Invalid colour value \"#80F44336\""},
      {"colour without hash", R"("Color":"F443360")", "Invalid colour value \"F443360\""},
      {"colour with a bad digit", R"("Color":"#F4433G")", "Invalid colour value \"#F4433G\""},
      {"character of two", R"("Letter":"ab")", "Invalid character value for property Letter"},
      {"string where a list is expected", R"("Names":"x")", ""},
      {"write-only with a value", R"("SecretCode":3)", ""},
      {"handler name without root", R"("OnClick":"ShapeClick")", ""},
      {"duplicate dictionary key",
       R"("Library":[{"k":{"$type":"TSampleShape"}},{"k":{"$type":"TSampleShape"}}])",
       "Duplicates not allowed"},
      {"dictionary element with two members",
       R"("Library":[{"k":{"$type":"TSampleShape"},"l":null}])", ""},
      {"unregistered class", R"("Shapes":[{"$type":"TNoSuchShape"}])",
       "Type \"TNoSuchShape\" not found"},
      {"class outside the base", R"("Shapes":[{"$type":"TSamplePoint"}])",
       "Type \"TSamplePoint\" does not inherit from TSampleShape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSampleSettings s;
    const std::string message =
        Message([&] { ReadInto(&s, R"({"$type":"TSampleSettings",)" + c.members + "}"); });
    if (c.message.empty())
      EXPECT_NE(message, "(no exception)");
    else
      EXPECT_EQ(message, c.message);
    // Frees any pointer objects a partial read created before the failure.
    FreePointers(s);
  }
}

TEST_F(ReaderFixture, ContainersClearOnlyWhenSomethingArrives) {
  struct Case {
    const char* name;
    const char* points;
    int count;
  } const cases[] = {
      {"empty array clears", "[]", 0},
      {"nulls leave it", "[null,null]", 2},
      {"new items replace", R"([null,{"$type":"TSamplePoint","X":5}])", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSampleShape shape;
    shape.Points()->Add();
    shape.Points()->Add();
    ReadInto(&shape, std::string(R"({"$type":"TSampleShape","Points":)") + c.points + "}");
    EXPECT_EQ(shape.Points()->Count(), c.count);
  }

  // With IgnoreExceptions, elements of unknown classes are skipped, and an object property
  // keeps its object.
  TCloudPersistence::IgnoreExceptions = true;
  TSampleSettings s;
  s.Shapes()->Add(new TSampleShape);
  ReadInto(&s, R"({"$type":"TSampleSettings","Shapes":[{"$type":"TNoSuchShape","Caption":"a"},)"
               R"({"$type":"TSamplePoint"},{"$type":"TSampleShape","Caption":"b"}],)"
               R"("Font":{"$type":"TFont","Size":10}})");
  ASSERT_EQ(s.Shapes()->Count(), 1);
  EXPECT_EQ(s.Shapes()->Items(0)->Caption, "b");
  // The font is not replaced: the existing object takes the new size.
  EXPECT_EQ(s.Font()->Size(), 10);

  // A font written where sizes are in 1/96 inch is scaled by three quarters (halves to even).
  for (const auto& [written, read] : {std::pair{16, 12}, std::pair{10, 8}, std::pair{14, 10}}) {
    TFont font;
    ReadInto(&font, R"({"$type":"TFont","Size":)" + std::to_string(written) + R"(,"IsFMX":true})");
    EXPECT_EQ(font.Size(), read) << written;
  }
}

/// Creates shapes itself and hands out shared shapes by identifier.
class Provider : public TObject, public ICloudPersistenceIO {
 public:
  // Makes a captioned shape for "TMadeHere" and a point for "TWrongKind". Any other name gets
  // null, which the tests below show the reader answers from its class registry.
  std::unique_ptr<TObject> CreateObjectByName(const std::string& AClassName,
                                              const TClass*) override {
    Asked.push_back(AClassName);
    if (AClassName == "TMadeHere") {
      auto shape = std::make_unique<TSampleShape>();
      shape->Caption = "made";
      return shape;
    }
    if (AClassName == "TWrongKind") return std::make_unique<TSamplePoint>();
    return nullptr;
  }
  // Only properties of exactly TSampleShape are treated as references, so a TLinkedShape's Partner
  // is read as an identifier instead of an object.
  bool IsReferenceClass(const TClass* AClass) override {
    return AClass->ClassName() == "TSampleShape";
  }
  std::string GetObjectReference(TObject*) override { return "id"; }
  // Every identifier except "point" resolves to the same Shared shape, and each lookup is recorded
  // so tests can count them.
  TObject* FindObjectByReference(const std::string& AId) override {
    Found.push_back(AId);
    return AId == "point" ? static_cast<TObject*>(&Point) : &Shared;
  }
  // Records each object the reader adds to a list, together with the list, in order.
  void ObjectAddedToList(TObject* AObject, TObject* AList) override {
    Added.emplace_back(AObject, AList);
  }
  TSampleShape Shared;
  TSamplePoint Point;
  std::vector<std::string> Asked;
  std::vector<std::string> Found;
  std::vector<std::pair<TObject*, TObject*>> Added;
};

TEST_F(ReaderFixture, ReferencesWaitForSolveReferences) {
  Provider provider;
  TLinkedShape shape;
  TSampleShape before;
  shape.Partner = &before;
  TMemoryStream stream;
  const std::string doc = R"({"$type":"TLinkedShape","Partner":"shape-1"})";
  stream.WriteBuffer(doc.data(), static_cast<std::int64_t>(doc.size()));
  stream.SetPosition(0);
  TCloudReader reader(stream);
  reader.SetIOReference(&provider);
  reader.Read(&shape);
  // Read only records the reference, so Partner keeps its old object until SolveReferences runs.
  EXPECT_EQ(shape.Partner, &before);
  reader.SolveReferences();
  EXPECT_EQ(shape.Partner, &provider.Shared);
  shape.Partner = nullptr;
  // The recorded references are kept, so a second call looks "shape-1" up again; Found shows two
  // lookups.
  reader.SolveReferences();  // repeats its work
  EXPECT_EQ(shape.Partner, &provider.Shared);
  EXPECT_EQ(provider.Found, (std::vector<std::string>{"shape-1", "shape-1"}));

  // A found object of a class the property cannot hold leaves it; null sets nil at once.
  TLinkedShape other;
  // "point" resolves to a TSamplePoint, which Partner cannot hold, so the property is left as it
  // was.
  ReadInto(&other, R"({"$type":"TLinkedShape","Partner":"point"})", nullptr,
           [&](TCloudReader& r) { r.SetIOReference(&provider); });
  ReadInto(&other, R"({"$type":"TLinkedShape","Partner":null})", nullptr,
           [&](TCloudReader& r) { r.SetIOReference(&provider); });
  EXPECT_EQ(other.Partner, nullptr);
}

TEST_F(ReaderFixture, ReferencesInsideFreedObjectsAreDropped) {
  // A collection copies each object read and frees it; a list read twice frees the first
  // objects. Their references must not be set afterwards.
  Provider provider;
  TSampleSettings s;
  const std::string doc =
      R"({"$type":"TSampleSettings","Shapes":[{"$type":"TLinkedShape","Partner":"a"}],)"
      R"("Shapes":[{"$type":"TLinkedShape","Partner":"b"}]})";
  TMemoryStream stream;
  stream.WriteBuffer(doc.data(), static_cast<std::int64_t>(doc.size()));
  stream.SetPosition(0);
  TCloudReader reader(stream);
  reader.SetIOReference(&provider);
  reader.Read(&s);
  ASSERT_EQ(s.Shapes()->Count(), 1);
  reader.SolveReferences();
  // The first Shapes list was freed when the second was read, so only "b" is looked up.
  EXPECT_EQ(provider.Found, std::vector<std::string>{"b"});
  EXPECT_EQ(static_cast<TLinkedShape*>(s.Shapes()->Items(0))->Partner, &provider.Shared);
  // One addition is recorded per element read, two in all. The second went into the surviving
  // list.
  EXPECT_EQ(provider.Added.size(), 2u);
  EXPECT_EQ(provider.Added[1].second, s.Shapes());
}

/// A collection item that refers to a shape, and an object holding such a collection.
class TRefItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TRefItem"; }
  TSampleShape* Partner = nullptr;
  // Copies Partner only from another TRefItem. This copy is what lets a collection keep a
  // reference set on the object it read.
  void Assign(const TPersistent* Source) override {
    if (const auto* item = dynamic_cast<const TRefItem*>(Source)) Partner = item->Partner;
  }
};
class TRefItems : public TCollectionOf<TRefItem> {
 public:
  std::string ClassName() const override { return "TRefItems"; }
};
class TRefHolder : public TPersistent {
 public:
  std::string ClassName() const override { return "TRefHolder"; }
  TRefItems* Items() const noexcept { return FItems.get(); }
  // Always returns null and has no setter, so it is registered as a read-only property.
  TSampleShape* Fixed() const noexcept { return nullptr; }

 private:
  std::unique_ptr<TRefItems> FItems = std::make_unique<TRefItems>();
};
[[maybe_unused]] const TClass* const RefItemClass =
    RegisterClass<TRefItem, TCollectionItem>("TRefItem").Property("Partner", &TRefItem::Partner);
[[maybe_unused]] const TClass* const RefItemsClass =
    RegisterClass<TRefItems, TCollection>("TRefItems");
[[maybe_unused]] const TClass* const RefHolderClass =
    RegisterClass<TRefHolder, TPersistent>("TRefHolder")
        .Property("Fixed", &TRefHolder::Fixed)
        .Property("Items", &TRefHolder::Items);

TEST_F(ReaderFixture, ReferencesOfCollectionItemsMoveToTheCopies) {
  Provider provider;
  TRefHolder holder;
  const std::string doc =
      R"({"$type":"TRefHolder","Fixed":"f","Items":[{"$type":"TRefItem","Partner":"p"}]})";
  TMemoryStream stream;
  stream.WriteBuffer(doc.data(), static_cast<std::int64_t>(doc.size()));
  stream.SetPosition(0);
  TCloudReader reader(stream);
  reader.SetIOReference(&provider);
  reader.Read(&holder);
  ASSERT_EQ(holder.Items()->Count(), 1);
  // The collection keeps a copy of the item it read, and references are still pending at this
  // point.
  EXPECT_EQ(holder.Items()->Items(0)->Partner, nullptr);
  reader.SolveReferences();
  // The read-only reference is recorded but never set.
  EXPECT_EQ(provider.Found, (std::vector<std::string>{"p"}));
  // The resolved reference lands on the item inside the collection, not on the freed read object.
  EXPECT_EQ(holder.Items()->Items(0)->Partner, &provider.Shared);
}

TEST_F(ReaderFixture, NewObjectsComeFromTheProviderOrTheRegistry) {
  Provider provider;
  const std::string doc =
      R"({"Items":[{"$type":"TMadeHere","Visible":true},{"$type":"TSamplePoint","X":3}],)"
      R"("Other":[1,2]})";
  TMemoryStream stream;
  stream.WriteBuffer(doc.data(), static_cast<std::int64_t>(doc.size()));
  stream.SetPosition(0);
  TCloudReader reader(stream);
  reader.SetIOReference(&provider);
  TCloudObjectArray items = reader.ReadArray("Items");
  ASSERT_EQ(items.size(), 2u);
  auto* made = dynamic_cast<TSampleShape*>(items[0].get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Caption, "made");
  EXPECT_TRUE(made->Visible);
  EXPECT_EQ(dynamic_cast<TSamplePoint*>(items[1].get())->X, 3);
  // The provider is asked for each element. TSamplePoint got null from it and was still made, by
  // the registry.
  EXPECT_EQ(provider.Asked, (std::vector<std::string>{"TMadeHere", "TSamplePoint"}));

  // Read(AClass): the base holds for the provider's objects too.
  auto readNew = [&](const std::string& ADoc, const TClass* ABase) {
    TMemoryStream s;
    s.WriteBuffer(ADoc.data(), static_cast<std::int64_t>(ADoc.size()));
    s.SetPosition(0);
    TCloudReader r(s);
    r.SetIOReference(&provider);
    return r.Read(ABase);
  };
  auto shape = readNew(R"({"$type":"TSampleShape","Caption":"n"})", ClassOf<TPersistent>());
  ASSERT_NE(dynamic_cast<TSampleShape*>(shape.get()), nullptr);
  EXPECT_EQ(static_cast<TSampleShape*>(shape.get())->Caption, "n");
  // The provider's object is checked against the requested base like any other.
  EXPECT_EQ(Message([&] { readNew(R"({"$type":"TWrongKind"})", ClassOf<TSampleShape>()); }),
            "Type \"TWrongKind\" does not inherit from TSampleShape");
  TCloudPersistence::IgnoreExceptions = true;
  // With IgnoreExceptions set, the same mismatch yields null instead of raising.
  EXPECT_EQ(readNew(R"({"$type":"TWrongKind"})", ClassOf<TSampleShape>()), nullptr);

  // A null element of ReadArray's array has no object form.
  const std::string nulls = R"({"Items":[null]})";
  TMemoryStream s;
  s.WriteBuffer(nulls.data(), static_cast<std::int64_t>(nulls.size()));
  s.SetPosition(0);
  TCloudReader r(s);
  // ReadArray expects an object for each element, so a null raises the JSON reader's state
  // exception.
  EXPECT_THROW(r.ReadArray("Items"), TJSON::EInvalidStateException);
}

TEST_F(ReaderFixture, ObjectAndHooksDecideWhatIsRead) {
  TChoosyShape choosy;
  // Exclusion matches names without regard to case, so lowercase "caption" drops Caption from a
  // plain shape.
  TCloudPersistence::FExcludeProperties = {"caption"};
  ReadInto(&choosy, R"({"$type":"TChoosyShape","Caption":"c","Ratio":{"skipped":true}})");
  // TChoosyShape decides its own properties, reading Caption despite the list and skipping Ratio's
  // object value.
  EXPECT_EQ(choosy.Caption, "c");  // its own answer counts, not the list
  EXPECT_EQ(choosy.Ratio, 0);
  TSampleShape plain;
  ReadInto(&plain, R"({"$type":"TSampleShape","Caption":"c","Ratio":3})");
  EXPECT_EQ(plain.Caption, "");
  EXPECT_EQ(plain.Ratio, 3);
  TCloudPersistence::FExcludeProperties.clear();

  ReadInto(&plain, R"({"$type":"TSampleShape","Kind":"skRound","Caption":"d"})", nullptr,
           [](TCloudReader& r) {
             r.OnCustomReadProperty = [](TObject* AObject, const std::string& AName, TTypeKind,
                                         TJSON& AReader, bool& ACanRead) {
               if (AName != "Kind") return;
               // Clearing ACanRead marks the value as handled here. Every other name returns
               // untouched and is read normally.
               ACanRead = false;
               static_cast<TSampleShape*>(AObject)->Kind =
                   AReader.ReadString() == "skRound" ? skRound : skBox;
             };
           });
  EXPECT_EQ(plain.Kind, skRound);
  EXPECT_EQ(plain.Caption, "d");
}

TEST_F(ReaderFixture, MalformedDocumentsRaiseAndLeakNothing) {
  TSampleShape loose;
  TSampleSettings original;
  FillSettings(original, *Form, Button, &loose);
  TCloudPersistence::FRootObject = Form.get();
  // Two seeds, the written settings and the golden shape, are the base for the cut and mutated
  // documents below.
  const std::vector<std::string> seeds = {WriteToText(&original), Golden("sample-shape.json")};

  std::vector<std::string> documents = {
      "",
      "{",
      "[",
      "null",
      "\"text\"",
      "{\"$type\":",
      "{\"$type\":\"TSampleSettings\",",
      R"({"$type":"TSampleSettings","Shapes":[{"$type":"TSampleShape","Points":[{)",
      std::string(300, '[') + std::string(300, ']'),
      R"({"$type":"TSampleSettings","Font":)" + std::string(300, '{'),
  };
  for (const std::string& seed : seeds)
    for (std::size_t cut = 0; cut < seed.size(); cut += 7) documents.push_back(seed.substr(0, cut));
  std::mt19937 random(20261215);
  const char noise[] = "{}[]\",:0123456789-.eE\\nultrfase#$ ";
  // Makes 1500 mutants that alternate between the seeds. Each gets one to four edits: replace a
  // character, delete up to 12, insert up to 20 copied from elsewhere, or insert one noise
  // character.
  for (int i = 0; i < 1500; ++i) {
    std::string d = seeds[static_cast<std::size_t>(i) % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !d.empty(); ++e) {
      const std::size_t at = random() % d.size();
      switch (random() % 4) {
        case 0:
          // sizeof(noise) - 1 leaves out the terminating NUL, so only the listed characters are
          // drawn.
          d[at] = noise[random() % (sizeof(noise) - 1)];
          break;
        case 1:
          d.erase(at, 1 + random() % 12);
          break;
        case 2:
          d.insert(at, d.substr(random() % d.size(), 1 + random() % 20));
          break;
        default:
          d.insert(at, 1, noise[random() % (sizeof(noise) - 1)]);
          break;
      }
    }
    documents.push_back(d);
  }

  int failures = 0;
  for (const std::string& d : documents) {
    SCOPED_TRACE(d.substr(0, 120));
    TSampleSettings target;
    try {
      ReadInto(&target, d, Form.get());
    } catch (const Exception&) {
      ++failures;
    }
    // Frees pointers even after a failure, so partially read objects are not leaked.
    FreePointers(target);
  }
  // More than half must raise. Some mutants are still valid documents and read without error.
  EXPECT_GT(failures, static_cast<int>(documents.size()) / 2);
}

}  // namespace
}  // namespace nephora::sample
