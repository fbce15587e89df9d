/*
 * Tests the runtime type registry. Classes are registered during static initialization with
 * RegisterClass and a fluent chain of property and method declarations, and enumerations are
 * registered with their value names. The free functions under test look classes up, walk ancestry
 * and list properties. They also read and write properties as text, ordinals, floats, strings,
 * objects or method handlers. The TShape family declares a property of each kind with modifiers
 * such as Default, Stored, TypeName and Secret, and TShapeOwner publishes handler methods. Library
 * classes such as TCloudBase go through the same functions, so their registrations are checked as
 * well.
 */
#include "platform/objects/TypInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora {
namespace {

enum TShapeKind { skBox, skRound, skStar };
enum TShapeFlag { sfBold, sfItalic, sfUnderline };
using TShapeFlags = TSet<TShapeFlag>;

/// A persistent object with a property of every kind.
class TShape : public TPersistent {
 public:
  // Lines starts with "first". After SetObjectProp its text is exactly the two assigned lines, so
  // the assignment replaces the content rather than appending.
  TShape() { FLines.Add("first"); }
  std::string ClassName() const override { return "TShape"; }

  std::string Caption;
  char Letter = 'a';
  std::int8_t Tiny = 0;
  std::uint8_t Byte = 0;
  std::int16_t Small = 0;
  std::uint16_t Word = 0;
  std::int32_t Count = 0;
  std::uint32_t Cardinal = 0;
  std::int64_t Big = 0;
  std::uint64_t Huge = 0;
  float Ratio32 = 0;
  double Ratio = 0;
  double Modified = 0;
  std::int32_t Color = 0;
  TShapeKind Kind = skBox;
  TShapeFlags Flags;
  bool Visible = true;
  TComponent* Target = nullptr;
  TNotifyEvent OnClick;

  // The getter is const but hands out a mutable pointer to the owned list, so GetObjectProp
  // returns the object itself.
  TStrings* Lines() const { return const_cast<TStringList*>(&FLines); }
  // Copies Value's contents into the owned list, so the pointer returned by Lines stays the same.
  void SetLines(const TStrings* Value) { FLines.Assign(Value); }
  const std::string& Password() const noexcept { return FPassword; }
  void SetPassword(std::string_view Value) { FPassword = std::string(Value); }
  std::string Computed() const { return Caption + "!"; }
  void SetWriteOnly(std::int32_t Value) { WriteOnlySeen = Value; }
  // Registered with Stored, so Caption counts as stored only when it is non-empty.
  bool IsCaptionStored() const { return !Caption.empty(); }

  std::int32_t WriteOnlySeen = 0;

 private:
  TStringList FLines;
  std::string FPassword;
};

/// Publishes Kind again with a default, and adds a property of its own.
class TRoundShape : public TShape {
 public:
  std::string ClassName() const override { return "TRoundShape"; }
  // Declared only in TRoundShape, so it is listed after every inherited property.
  double Radius = 0;
};

/// Never registered: its class is its nearest registered ancestor.
class TUnregisteredShape : public TRoundShape {
 public:
  // ClassOf resolves instances of this class to TRoundShape's class.
  std::string ClassName() const override { return "TUnregisteredShape"; }
};

/// Registered under a unit-qualified name.
class TQualified : public TPersistent {
 public:
  // Registered as "ShapeUnit.TQualified", yet it reports only the short name.
  std::string ClassName() const override { return "TQualified"; }
};

/// Never registered; used to try a name that is taken.
class TNameThief : public TPersistent {};

/// A component that records its second construction phase and publishes an event handler.
class TShapeOwner : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TShapeOwner"; }
  // Published as "ShapeClick"; it records the sender, so a test can prove the handler ran.
  void ShapeClick(TObject* Sender) { Clicked = Sender; }
  // Not published, so MethodName cannot name a handler bound to it.
  void OtherClick(TObject*) {}
  // Has the TProgressEvent signature, which gives OnClick a handler of the wrong event type.
  void Progress(TObject*, const std::string&, std::int64_t, std::int64_t) {}

  bool Constructed = false;
  TObject* Clicked = nullptr;

 protected:
  // Sets the flag after construction; tests check that both TClass::Create and CreateComponent
  // reach it.
  void AfterConstruction() override {
    TComponent::AfterConstruction();
    Constructed = true;
  }
};

/// Not a TObject: a second base whose members are published by the class that mixes it in.
class TLabelled {
 public:
  virtual ~TLabelled() = default;
  // Virtual, so a property bound to &TLabelled::Shown must dispatch to TTaggedShape's override.
  virtual std::string Shown() const { return "plain " + Label; }
  // Prefixes "set " so a test can tell the setter ran instead of a direct field write.
  void SetShown(std::string_view Value) { Label = "set " + std::string(Value); }
  std::string Label;
};

/// Publishes members of its second base (reached through a pointer adjustment) and a virtual
/// getter that it overrides.
class TTaggedShape : public TPersistent, public TLabelled {
 public:
  std::string ClassName() const override { return "TTaggedShape"; }
  std::string Shown() const override { return "tagged " + Label; }
};

// Member pointers of TLabelled are applied to a TTaggedShape reached as a TPersistent, so access
// must move to the TLabelled subobject.
[[maybe_unused]] const TClass* const TaggedShapeClass =
    RegisterClass<TTaggedShape, TPersistent>("TTaggedShape")
        .Property("Label", &TLabelled::Label)
        .Property("Shown", &TLabelled::Shown, &TLabelled::SetShown);

// Names are listed in ordinal order; position is the value, so skStar is 2.
[[maybe_unused]] const TTypeInfo* const ShapeKindType =
    RegisterEnum<TShapeKind>("TShapeKind", {"skBox", "skRound", "skStar"});
[[maybe_unused]] const TTypeInfo* const ShapeFlagType =
    RegisterEnum<TShapeFlag>("TShapeFlag", {"sfBold", "sfItalic", "sfUnderline"});

// Declared before its parent on purpose: the parent is found when first needed.
[[maybe_unused]] const TClass* const RoundShapeClass =
    RegisterClass<TRoundShape, TShape>("TRoundShape")
        .Property("Kind", &TRoundShape::Kind)
        .Default(skRound)
        .Property("Radius", &TRoundShape::Radius);

// Each modifier applies to the property declared just before it: Stored to Caption, TypeName to
// Modified and Color, Default(true) to Visible and Secret to Password. A getter without a setter
// makes Computed read-only, and a nullptr getter makes WriteOnly write-only. Declaration order is
// the order that Properties reports.
[[maybe_unused]] const TClass* const ShapeClass =
    RegisterClass<TShape, TPersistent>("TShape")
        .Property("Caption", &TShape::Caption)
        .Stored(&TShape::IsCaptionStored)
        .Property("Letter", &TShape::Letter)
        .Property("Tiny", &TShape::Tiny)
        .Property("Byte", &TShape::Byte)
        .Property("Small", &TShape::Small)
        .Property("Word", &TShape::Word)
        .Property("Count", &TShape::Count)
        .Property("Cardinal", &TShape::Cardinal)
        .Property("Big", &TShape::Big)
        .Property("Huge", &TShape::Huge)
        .Property("Ratio32", &TShape::Ratio32)
        .Property("Ratio", &TShape::Ratio)
        .Property("Modified", &TShape::Modified)
        .TypeName("TDateTime")
        .Property("Color", &TShape::Color)
        .TypeName("TColor")
        .Property("Kind", &TShape::Kind)
        .Property("Flags", &TShape::Flags)
        .Property("Visible", &TShape::Visible)
        .Default(true)
        .Property("Target", &TShape::Target)
        .Property("OnClick", &TShape::OnClick)
        .Property("Lines", &TShape::Lines, &TShape::SetLines)
        .Property("Password", &TShape::Password, &TShape::SetPassword)
        .Secret()
        .Property("Computed", &TShape::Computed)
        .Property("WriteOnly", nullptr, &TShape::SetWriteOnly);

// The part after the dot becomes ClassName, and either spelling finds the class.
[[maybe_unused]] const TClass* const QualifiedClass =
    RegisterClass<TQualified, TPersistent>("ShapeUnit.TQualified");

// Published methods are what MethodAddress and MethodName search; OtherClick is not among them.
[[maybe_unused]] const TClass* const ShapeOwnerClass =
    RegisterClass<TShapeOwner, TComponent>("TShapeOwner")
        .Method("ShapeClick", &TShapeOwner::ShapeClick)
        .Method("Progress", &TShapeOwner::Progress);

std::vector<std::string> PropertyNames(const std::vector<const TPropInfo*>& List) {
  std::vector<std::string> out;
  for (const TPropInfo* p : List) out.push_back(p->Name());
  return out;
}

// Records a failure naming the missing property but still returns the lookup result, nullptr
// included.
const TPropInfo* Prop(const TObject* Obj, const char* Name) {
  const TPropInfo* p = GetPropInfo(Obj, Name);
  EXPECT_NE(p, nullptr) << Name;
  return p;
}

TEST(ClassRegistry, FindsClassesByNameAndCreatesThem) {
  struct Case {
    const char* name;
    const char* lookup;
    const char* className;
    const char* qualified;
  } const cases[] = {
      {"library class", "TCloudApp", "TCloudApp", "TCloudApp"},
      {"platform class", "TStringList", "TStringList", "TStringList"},
      {"class declared before its parent", "TRoundShape", "TRoundShape", "TRoundShape"},
      {"unit-qualified name", "ShapeUnit.TQualified", "TQualified", "ShapeUnit.TQualified"},
      {"short name of a qualified class", "TQualified", "TQualified", "ShapeUnit.TQualified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TClass* cls = FindClass(c.lookup);
    // FindClass and GetClass must agree for every existing name.
    ASSERT_EQ(cls, GetClass(c.lookup));
    EXPECT_EQ(cls->ClassName(), c.className);
    // QualifiedClassName keeps the unit prefix even when the class was found by its short name.
    EXPECT_EQ(cls->QualifiedClassName(), c.qualified);
    std::unique_ptr<TObject> obj = cls->Create();
    EXPECT_EQ(obj->ClassName(), c.className);
    EXPECT_EQ(ClassOf(obj.get()), cls);
  }
}

TEST(ClassRegistry, UnknownNamesAreNotFound) {
  // Lookup is case-sensitive and needs the right unit prefix, so "tshape" and "Other.TQualified"
  // fail like the others. GetClass returns nullptr, while FindClass throws with the name in its
  // message.
  for (const char* name : {"TNope", "tshape", "Other.TQualified", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetClass(name), nullptr);
    try {
      FindClass(name);
      ADD_FAILURE() << "no exception";
    } catch (const EClassNotFound& e) {
      EXPECT_EQ(e.Message(), "Class " + std::string(name) + " not found");
    }
  }
}

TEST(ClassRegistry, RefusesATakenTypeOrName) {
  // A registered type cannot be registered again under a new name, and a new type cannot take a
  // used name. The refused calls leave TNameThief without a class and leave TShape's entry as it
  // was.
  EXPECT_THROW((RegisterClass<TShape, TPersistent>("TShapeAgain")), EInvalidOperation);
  EXPECT_THROW((RegisterClass<TNameThief, TPersistent>("TShape")), EInvalidOperation);
  EXPECT_EQ(ClassOf<TNameThief>(), nullptr);
  EXPECT_EQ(FindClass("TShape"), ClassOf<TShape>());
}

TEST(ClassRegistry, AbstractClassesCannotBeCreated) {
  // TStrings is registered but cannot be created: CanCreate is false and Create throws.
  const TClass* strings = FindClass("TStrings");
  EXPECT_FALSE(strings->CanCreate());
  EXPECT_THROW(strings->Create(), EInvalidOperation);
  EXPECT_TRUE(FindClass("TStringList")->CanCreate());
}

TEST(ClassRegistry, CreatesComponentsWithAndWithoutOwner) {
  auto owner = MakeComponent<TComponent>();
  const TClass* cls = FindClass("TShapeOwner");

  // CreateComponent puts the new component into the owner's list and runs AfterConstruction.
  TComponent* owned = cls->CreateComponent(owner.get());
  ASSERT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), owned);
  EXPECT_EQ(owned->Owner(), owner.get());
  EXPECT_TRUE(static_cast<TShapeOwner*>(owned)->Constructed);

  // Create builds the same class with no owner.
  std::unique_ptr<TObject> free = cls->Create();
  ASSERT_NE(dynamic_cast<TShapeOwner*>(free.get()), nullptr);
  EXPECT_TRUE(static_cast<TShapeOwner*>(free.get())->Constructed);
  EXPECT_EQ(static_cast<TShapeOwner*>(free.get())->Owner(), nullptr);

  // A library class built through the registry is fully constructed: its App subobject already has
  // CallBackPort 80.
  auto base = FindClass("TCloudBase")->CreateComponent(owner.get());
  EXPECT_EQ(static_cast<TCloudBase*>(base)->App()->CallBackPort, 80);
  EXPECT_EQ(owner->ComponentCount(), 2);

  // TShape is no TComponent, so CreateComponent refuses it.
  EXPECT_THROW(FindClass("TShape")->CreateComponent(owner.get()), EInvalidOperation);
}

// Every declaration in the library: the name matches what instances say, and every property
// type resolves.
TEST(ClassRegistry, EveryRegisteredClassIsConsistent) {
  // Walks every class in the registry, library ones included, so a bad declaration anywhere fails
  // here.
  for (const TClass* cls : RegisteredClasses()) {
    SCOPED_TRACE(cls->ClassName());
    EXPECT_EQ(cls->TypeInfo()->Kind, tkClass);
    EXPECT_EQ(cls->TypeInfo()->ClassType, cls);
    // Only the root TObject may have no parent.
    if (cls->ClassName() != "TObject") {
      EXPECT_NE(cls->ClassParent(), nullptr);
    }
    if (cls->CanCreate()) {
      std::unique_ptr<TObject> obj = cls->Create();
      EXPECT_EQ(obj->ClassName(), cls->ClassName());
      EXPECT_EQ(ClassOf(obj.get()), cls);
    }
    for (const TPropInfo* p : cls->Properties()) {
      SCOPED_TRACE(p->Name());
      EXPECT_NO_THROW(p->PropType());
      EXPECT_FALSE(p->TypeName().empty());
    }
  }
}

TEST(ClassOf, FollowsTheAncestorChain) {
  TRoundShape round;
  TUnregisteredShape unregistered;
  auto base = MakeComponent<TCloudBase>();
  const TClass* roundClass = ClassOf(&round);

  ASSERT_EQ(roundClass, ClassOf<TRoundShape>());
  EXPECT_EQ(roundClass->ClassParent(), ClassOf<TShape>());
  EXPECT_EQ(ClassOf<TObject>()->ClassParent(), nullptr);
  // An unregistered class resolves to its nearest registered ancestor.
  EXPECT_EQ(ClassOf(&unregistered), roundClass);
  EXPECT_EQ(ClassOf(nullptr), nullptr);

  struct Case {
    const char* name;
    const TObject* obj;
    const char* ancestor;
    bool inherits;
  } const cases[] = {
      {"itself", &round, "TRoundShape", true},
      {"parent", &round, "TShape", true},
      {"root", &round, "TObject", true},
      {"letter case counts", &round, "tpersistent", false},
      {"not an ancestor", &round, "TComponent", false},
      {"unregistered descendant", &unregistered, "TShape", true},
      {"library component", base.get(), "TComponent", true},
      {"library component is no collection", base.get(), "TCollection", false},
      {"nil", nullptr, "TObject", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Names are compared case-sensitively, and a null object inherits from nothing.
    EXPECT_EQ(InheritsFromClassName(c.obj, c.ancestor), c.inherits);
  }
  EXPECT_TRUE(roundClass->InheritsFrom(FindClass("TPersistent")));
  EXPECT_FALSE(FindClass("TPersistent")->InheritsFrom(roundClass));
  // A null class is never an ancestor.
  EXPECT_FALSE(roundClass->InheritsFrom(nullptr));
}

TEST(Properties, ListInheritedFirstInDeclarationOrder) {
  const std::vector<std::string> shape = {
      "Caption", "Letter", "Tiny",    "Byte",  "Small",    "Word",     "Count",    "Cardinal",
      "Big",     "Huge",   "Ratio32", "Ratio", "Modified", "Color",    "Kind",     "Flags",
      "Visible", "Target", "OnClick", "Lines", "Password", "Computed", "WriteOnly"};
  std::vector<std::string> round = shape;
  round.push_back("Radius");
  // Inherited properties come first in declaration order, then the class's own, so TRoundShape
  // ends with Radius.
  EXPECT_EQ(PropertyNames(ClassOf<TShape>()->Properties()), shape);
  EXPECT_EQ(PropertyNames(ClassOf<TRoundShape>()->Properties()), round);

  // Kind declared again keeps its place but is the descendant's declaration.
  const TPropInfo* kind = ClassOf<TRoundShape>()->Properties()[14];
  // Index 14 is Kind's place in TShape's list (Caption is 0, Color 13). The redeclaration occupies
  // that place and carries the default skRound.
  EXPECT_EQ(kind->DeclaringClass(), ClassOf<TRoundShape>());
  EXPECT_EQ(kind->Default(), skRound);

  // Library registrations are held to their exact declared order.
  EXPECT_EQ(
      PropertyNames(ClassOf<TCloudBase>()->Properties()),
      (std::vector<std::string>{"Name", "Agent", "App", "PersistTokens", "Scopes", "Logging",
                                "LogLevel", "Version", "OnUploadProgress", "OnDownloadProgress",
                                "OnReceivedAccessToken", "OnAccessDenied", "OnConnected"}));
  EXPECT_EQ(PropertyNames(ClassOf<TCloudApp>()->Properties()),
            (std::vector<std::string>{"Secret", "Key", "Name", "CallBackURL", "CallBackPort"}));
  EXPECT_EQ(PropertyNames(ClassOf<TPersistTokens>()->Properties()),
            (std::vector<std::string>{"Location", "Section", "Key", "DataSource"}));
}

TEST(Properties, SortByNameAndLookUpWithoutRegardToCase) {
  // Sorting ignores case. "Logging" precedes "LogLevel" because g comes before l once case is
  // folded, whereas a byte-wise comparison would put the uppercase L first.
  EXPECT_EQ(
      PropertyNames(ClassOf<TCloudBase>()->SortedProperties()),
      (std::vector<std::string>{"Agent", "App", "Logging", "LogLevel", "Name", "OnAccessDenied",
                                "OnConnected", "OnDownloadProgress", "OnReceivedAccessToken",
                                "OnUploadProgress", "PersistTokens", "Scopes", "Version"}));

  TRoundShape round;
  struct Case {
    const char* name;
    const char* lookup;
    const char* found;  // nullptr: no such property
    const TClass* declaring;
  } const cases[] = {
      {"exact", "Caption", "Caption", ClassOf<TShape>()},
      {"other case", "cAPTION", "Caption", ClassOf<TShape>()},
      {"descendant's declaration wins", "kind", "Kind", ClassOf<TRoundShape>()},
      {"own property", "RADIUS", "Radius", ClassOf<TRoundShape>()},
      {"missing", "Nope", nullptr, nullptr},
      {"empty", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lookup ignores case and returns the descendant's declaration for a redeclared property;
    // unknown and empty names give nullptr.
    const TPropInfo* p = GetPropInfo(&round, c.lookup);
    if (c.found == nullptr) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name(), c.found);
    EXPECT_EQ(p->DeclaringClass(), c.declaring);
  }
}

TEST(PropertyAccess, EachSimpleKindReadAndWrittenAsText) {
  // Text read back may differ from text written. Hex "$FF" reads back as 255. Enumeration names
  // match in any case and return in their declared spelling. Booleans accept "false" and "1" and
  // give False or True. Set text loses the space after commas.
  struct Case {
    const char* prop;
    TTypeKind kind;
    const char* typeName;
    const char* text;      // set with SetPropText
    const char* expected;  // GetPropText afterwards
    std::function<bool(const TShape&)> holds;
  } const cases[] = {
      {"Caption", tkUString, "string", "h\xC3\xA9llo", "h\xC3\xA9llo",
       [](const TShape& s) { return s.Caption == "h\xC3\xA9llo"; }},
      {"Letter", tkChar, "Char", "z", "z", [](const TShape& s) { return s.Letter == 'z'; }},
      {"Tiny", tkInteger, "ShortInt", "-128", "-128",
       [](const TShape& s) { return s.Tiny == -128; }},
      {"Byte", tkInteger, "Byte", "$FF", "255", [](const TShape& s) { return s.Byte == 255; }},
      {"Small", tkInteger, "SmallInt", "-32768", "-32768",
       [](const TShape& s) { return s.Small == -32768; }},
      {"Word", tkInteger, "Word", "65535", "65535",
       [](const TShape& s) { return s.Word == 65535; }},
      {"Count", tkInteger, "Integer", "-7", "-7", [](const TShape& s) { return s.Count == -7; }},
      {"Cardinal", tkInteger, "Cardinal", "4294967295", "4294967295",
       [](const TShape& s) { return s.Cardinal == 4294967295u; }},
      {"Big", tkInt64, "Int64", "-9223372036854775808", "-9223372036854775808",
       [](const TShape& s) { return s.Big == INT64_MIN; }},
      {"Huge", tkInt64, "UInt64", "18446744073709551615", "18446744073709551615",
       [](const TShape& s) { return s.Huge == UINT64_MAX; }},
      {"Ratio32", tkFloat, "Single", "0.25", "0.25",
       [](const TShape& s) { return s.Ratio32 == 0.25f; }},
      {"Ratio", tkFloat, "Double", "1.5E-5", "1.5E-5",
       [](const TShape& s) { return s.Ratio == 1.5e-5; }},
      {"Modified", tkFloat, "TDateTime", "45000.5", "45000.5",
       [](const TShape& s) { return s.Modified == 45000.5; }},
      {"Color", tkInteger, "TColor", "255", "255", [](const TShape& s) { return s.Color == 255; }},
      {"Kind", tkEnumeration, "TShapeKind", "SKSTAR", "skStar",
       [](const TShape& s) { return s.Kind == skStar; }},
      {"Visible", tkEnumeration, "Boolean", "false", "False",
       [](const TShape& s) { return !s.Visible; }},
      {"Visible", tkEnumeration, "Boolean", "1", "True", [](const TShape& s) { return s.Visible; }},
      {"Flags", tkSet, "set of TShapeFlag", "[sfBold, sfUnderline]", "[sfBold,sfUnderline]",
       [](const TShape& s) {
         return s.Flags == TShapeFlags{sfBold, sfUnderline};
       }},
      {"Flags", tkSet, "set of TShapeFlag", "[]", "[]",
       [](const TShape& s) { return s.Flags.Empty(); }},
  };
  // One shape serves every case, so the two Visible and two Flags cases overwrite each other in
  // order.
  TShape shape;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prop) + " = " + c.text);
    const TPropInfo* p = Prop(&shape, c.prop);
    EXPECT_EQ(p->Kind(), c.kind);
    // TypeName reports the registered override, such as TDateTime or TColor, while the kind stays
    // tkFloat or tkInteger.
    EXPECT_EQ(p->TypeName(), c.typeName);
    SetPropText(&shape, p, c.text);
    EXPECT_EQ(GetPropText(&shape, p), c.expected);
    EXPECT_TRUE(c.holds(shape));
  }
}

TEST(PropertyAccess, EachKindReadAndWrittenAsItsOwnType) {
  TShape shape;
  // Int64 values beyond 32 bits pass through SetOrdProp unchanged.
  SetOrdProp(&shape, Prop(&shape, "Big"), std::int64_t{1} << 40);
  EXPECT_EQ(shape.Big, std::int64_t{1} << 40);
  SetOrdProp(&shape, Prop(&shape, "Huge"), -1);  // the bit pattern of the largest value
  EXPECT_EQ(shape.Huge, UINT64_MAX);
  // Reading back gives the same bits as a signed value, -1.
  EXPECT_EQ(GetOrdProp(&shape, Prop(&shape, "Huge")), -1);

  SetOrdProp(&shape, Prop(&shape, "Kind"), skRound);
  EXPECT_EQ(shape.Kind, skRound);
  EXPECT_EQ(GetEnumProp(&shape, Prop(&shape, "Kind")), "skRound");
  SetEnumProp(&shape, Prop(&shape, "Kind"), "skStar");
  EXPECT_EQ(GetOrdProp(&shape, Prop(&shape, "Kind")), skStar);

  shape.Flags = {sfBold, sfUnderline};
  // A set's ordinal has bit n for the member of ordinal n. sfBold (0) and sfUnderline (2) give 1 +
  // 4 = 5, and 2 stands for sfItalic alone.
  EXPECT_EQ(GetOrdProp(&shape, Prop(&shape, "Flags")), 5);
  SetOrdProp(&shape, Prop(&shape, "Flags"), 2);
  EXPECT_TRUE(shape.Flags == TShapeFlags{sfItalic});
  // Without the extra argument, GetSetProp omits the brackets; passing true adds them.
  EXPECT_EQ(GetSetProp(&shape, Prop(&shape, "Flags")), "sfItalic");
  SetSetProp(&shape, Prop(&shape, "Flags"), "sfBold,sfItalic");
  EXPECT_EQ(GetSetProp(&shape, Prop(&shape, "Flags"), true), "[sfBold,sfItalic]");

  SetOrdProp(&shape, Prop(&shape, "Visible"), 0);
  EXPECT_FALSE(shape.Visible);
  EXPECT_EQ(GetOrdProp(&shape, Prop(&shape, "Visible")), 0);

  SetFloatProp(&shape, Prop(&shape, "Ratio"), 0.1 + 0.2);
  EXPECT_EQ(GetFloatProp(&shape, Prop(&shape, "Ratio")), 0.1 + 0.2);  // no text in between

  SetStrProp(&shape, Prop(&shape, "Caption"), "Box");
  EXPECT_EQ(GetStrProp(&shape, Prop(&shape, "Caption")), "Box");

  // An owned object is copied into; a reference is stored.
  TStringList lines;
  lines.Add("a");
  lines.Add("b");
  // Kept before the assignment to show that Lines is copied into: the same object returns holding
  // the new lines joined by CR LF.
  TStrings* own = shape.Lines();
  SetObjectProp(&shape, Prop(&shape, "Lines"), &lines);
  EXPECT_EQ(GetObjectProp(&shape, Prop(&shape, "Lines")), own);
  EXPECT_EQ(own->Text(), "a\r\nb\r\n");
  auto target = MakeComponent<TComponent>();
  // Target is a plain reference, so the pointer itself is stored and nullptr clears it.
  SetObjectProp(&shape, Prop(&shape, "Target"), target.get());
  EXPECT_EQ(shape.Target, target.get());
  SetObjectProp(&shape, Prop(&shape, "Target"), nullptr);
  EXPECT_EQ(shape.Target, nullptr);
  // An object property's PropType names its declared class, TStrings, not the TStringList it
  // holds.
  EXPECT_EQ(Prop(&shape, "Lines")->PropType()->ClassType, ClassOf<TStrings>());
  EXPECT_EQ(Prop(&shape, "Target")->PropType()->ClassType, ClassOf<TComponent>());
}

TEST(PropertyAccess, MembersOfASecondBaseAndVirtualGettersReachTheRightObject) {
  TTaggedShape shape;
  const TPropInfo* label = Prop(&shape, "Label");
  const TPropInfo* shown = Prop(&shape, "Shown");
  // Label is a field of the second base, and the write lands in that subobject.
  SetStrProp(&shape, label, "one");
  EXPECT_EQ(shape.Label, "one");
  EXPECT_EQ(GetStrProp(&shape, label), "one");
  EXPECT_EQ(GetStrProp(&shape, shown), "tagged one");  // the override, not TLabelled's
  // Writing through SetShown adds the "set " prefix, and reading goes through the override again.
  SetStrProp(&shape, shown, "two");
  EXPECT_EQ(shape.Label, "set two");
  EXPECT_EQ(GetPropText(&shape, shown), "tagged set two");
}

TEST(PropertyAccess, RejectsValuesThatDoNotFitAndKeepsTheOldOne) {
  // Each value falls outside its type. 256 exceeds Byte's 255, -129 is below ShortInt's -128, Kind
  // ends at ordinal 2, and 8 is bit 3, past the three flags. "1,5" uses a comma the float parser
  // rejects, and 1e39 exceeds the largest float.
  struct Case {
    const char* name;
    const char* prop;
    std::function<void(TShape&, const TPropInfo*)> set;
  } const cases[] = {
      {"byte above range", "Byte", [](TShape& s, auto p) { SetPropText(&s, p, "256"); }},
      {"short below range", "Tiny", [](TShape& s, auto p) { SetOrdProp(&s, p, -129); }},
      {"cardinal below zero", "Cardinal", [](TShape& s, auto p) { SetOrdProp(&s, p, -1); }},
      {"integer text with junk", "Count", [](TShape& s, auto p) { SetPropText(&s, p, "12abc"); }},
      {"enumeration ordinal past the end", "Kind", [](TShape& s, auto p) { SetOrdProp(&s, p, 3); }},
      {"negative enumeration ordinal", "Kind", [](TShape& s, auto p) { SetOrdProp(&s, p, -1); }},
      {"unknown enumeration name", "Kind", [](TShape& s, auto p) { SetEnumProp(&s, p, "skNone"); }},
      {"Boolean ordinal 2", "Visible", [](TShape& s, auto p) { SetOrdProp(&s, p, 2); }},
      {"Boolean text 2", "Visible", [](TShape& s, auto p) { SetPropText(&s, p, "2"); }},
      {"set bit past the enumeration", "Flags", [](TShape& s, auto p) { SetOrdProp(&s, p, 8); }},
      {"unknown set member", "Flags",
       [](TShape& s, auto p) { SetPropText(&s, p, "[sfBold,sfNope]"); }},
      {"two characters", "Letter", [](TShape& s, auto p) { SetPropText(&s, p, "ab"); }},
      {"float text", "Ratio", [](TShape& s, auto p) { SetPropText(&s, p, "1,5"); }},
      {"single overflow", "Ratio32", [](TShape& s, auto p) { SetFloatProp(&s, p, 1e39); }},
      {"object of the wrong class", "Lines",
       [](TShape& s, auto p) {
         TCollection c;
         SetObjectProp(&s, p, &c);
       }},
      {"handler of another event type", "OnClick",
       [](TShape& s, auto p) {
         auto owner = MakeComponent<TShapeOwner>();
         SetMethodProp(&s, p, TMethod(TProgressEvent(owner.get(), &TShapeOwner::Progress)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh shape per case, so each case starts from default values.
    TShape shape;
    const TPropInfo* p = Prop(&shape, c.prop);
    // Object and event properties have no text form, so nothing is captured for them. For the
    // rest, the text after the failed set must equal the text before it.
    const std::string before =
        p->Kind() == tkClass || p->Kind() == tkMethod ? std::string() : GetPropText(&shape, p);
    EXPECT_THROW(c.set(shape, p), EPropertyConvertError);
    if (!before.empty()) {
      EXPECT_EQ(GetPropText(&shape, p), before);
    }
  }
}

TEST(PropertyAccess, RefusesMisuseOfADescriptor) {
  TShape shape;
  TCloudApp app;
  struct Case {
    const char* name;
    std::function<void()> call;
  } const cases[] = {
      {"writing a read-only property", [&] { SetPropText(&shape, Prop(&shape, "Computed"), "x"); }},
      {"reading a write-only property", [&] { GetOrdProp(&shape, Prop(&shape, "WriteOnly")); }},
      {"ordinal access to a string", [&] { GetOrdProp(&shape, Prop(&shape, "Caption")); }},
      {"string access to an integer", [&] { SetStrProp(&shape, Prop(&shape, "Count"), "1"); }},
      {"enumeration access to an integer", [&] { GetEnumProp(&shape, Prop(&shape, "Count")); }},
      {"float access to an enumeration", [&] { GetFloatProp(&shape, Prop(&shape, "Kind")); }},
      {"object access to a string", [&] { GetObjectProp(&shape, Prop(&shape, "Caption")); }},
      {"event access to an object", [&] { GetMethodProp(&shape, Prop(&shape, "Lines")); }},
      {"text of an object", [&] { GetPropText(&shape, Prop(&shape, "Lines")); }},
      {"text of an event", [&] { SetPropText(&shape, Prop(&shape, "OnClick"), "x"); }},
      {"object of another class", [&] { GetStrProp(&app, Prop(&shape, "Caption")); }},
      {"no object", [&] { GetStrProp(nullptr, Prop(&shape, "Caption")); }},
      {"no property", [&] { GetStrProp(&shape, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each misuse throws EPropertyError, including a TShape descriptor applied to a TCloudApp and
    // a null object or descriptor.
    EXPECT_THROW(c.call(), EPropertyError);
  }

  const TPropInfo* computed = Prop(&shape, "Computed");
  const TPropInfo* writeOnly = Prop(&shape, "WriteOnly");
  EXPECT_TRUE(computed->IsReadOnly());
  EXPECT_FALSE(computed->IsWriteOnly());
  EXPECT_TRUE(writeOnly->IsWriteOnly());
  EXPECT_FALSE(writeOnly->IsReadOnly());
  shape.Caption = "Box";
  // Computed is still readable as text, and WriteOnly takes text through its setter.
  EXPECT_EQ(GetPropText(&shape, computed), "Box!");
  SetPropText(&shape, writeOnly, "42");
  EXPECT_EQ(shape.WriteOnlySeen, 42);
}

TEST(PropertyInfo, StoredDefaultAndSecret) {
  TShape shape;
  auto base = MakeComponent<TCloudBase>();
  TCloudApp app;

  const TPropInfo* caption = Prop(&shape, "Caption");
  // Caption's stored predicate is false while it is empty; Count has no predicate and is stored.
  EXPECT_FALSE(IsStoredProp(&shape, caption));
  shape.Caption = "Box";
  EXPECT_TRUE(IsStoredProp(&shape, caption));
  EXPECT_TRUE(IsStoredProp(&shape, Prop(&shape, "Count")));
  EXPECT_FALSE(IsStoredProp(base.get(), Prop(base.get(), "Name")));

  struct Case {
    const char* name;
    const TPropInfo* prop;
    bool hasDefault;
    std::int64_t value;
  } const defaults[] = {
      {"Boolean default true", Prop(&shape, "Visible"), true, 1},
      {"no default", Prop(&shape, "Count"), false, 0},
      {"redeclared with a default", GetPropInfo(ClassOf<TRoundShape>(), "Kind"), true, skRound},
      {"ancestor's declaration has none", GetPropInfo(ClassOf<TShape>(), "Kind"), false, 0},
      {"TCloudBase.Logging", Prop(base.get(), "Logging"), true, 0},
      {"TCloudBase.LogLevel", Prop(base.get(), "LogLevel"), false, 0},
  };
  // Default is checked together with HasDefault and is 0 when there is none. Kind has a default
  // only in TRoundShape's declaration.
  for (const Case& c : defaults) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.prop->HasDefault(), c.hasDefault);
    EXPECT_EQ(c.prop->Default(), c.value);
  }

  // Secret is set only where declared: TShape's Password and TCloudApp's Secret.
  EXPECT_TRUE(Prop(&shape, "Password")->IsSecret());
  EXPECT_FALSE(Prop(&shape, "Caption")->IsSecret());
  EXPECT_TRUE(Prop(&app, "Secret")->IsSecret());
  EXPECT_FALSE(Prop(&app, "Key")->IsSecret());
}

TEST(Enumerations, NamesBothWays) {
  const TTypeInfo* kind = TypeInfoOf<TShapeKind>();
  ASSERT_EQ(kind, ShapeKindType);
  struct Case {
    const char* name;
    const TTypeInfo* type;
    int value;
    const char* text;
  } const cases[] = {
      {"first", kind, 0, "skBox"},
      {"last", kind, 2, "skStar"},
      {"Boolean", TypeInfoOf<bool>(), 1, "True"},
      {"library enumeration", TypeInfoOf<TCloudLocale>(), lcJapanese, "lcJapanese"},
      {"persist location", TypeInfoOf<TPersistLocation>(), plDatabase, "plDatabase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetEnumName(c.type, c.value), c.text);
    EXPECT_EQ(GetEnumValue(c.type, c.text), c.value);
    // GetEnumValue also matches the upper-cased name.
    EXPECT_EQ(GetEnumValue(c.type, UpperCase(c.text)), c.value);
  }
  // Out-of-range ordinals give an empty name, an unknown name gives -1, and a non-enumeration type
  // has no names.
  EXPECT_EQ(GetEnumName(kind, 3), "");
  EXPECT_EQ(GetEnumName(kind, -1), "");
  EXPECT_EQ(GetEnumValue(kind, "skNone"), -1);
  EXPECT_EQ(GetEnumName(TypeInfoOf<std::int32_t>(), 0), "");

  EXPECT_TRUE(TypeInfoOf<bool>()->IsBoolean);
  EXPECT_FALSE(kind->IsBoolean);
  EXPECT_EQ(TypeInfoOf<TCloudLocale>()->EnumNames.size(), 16u);
  TShape shape;
  // A set property's CompType is its member enumeration.
  EXPECT_EQ(Prop(&shape, "Flags")->PropType()->CompType, ShapeFlagType);
}

TEST(Events, HandlersReadSetAndNamedThroughTheRoot) {
  auto root = MakeComponent<TShapeOwner>();
  auto other = MakeComponent<TShapeOwner>();
  TShape shape;
  const TPropInfo* onClick = Prop(&shape, "OnClick");
  EXPECT_EQ(onClick->TypeName(), "TNotifyEvent");

  EXPECT_FALSE(GetMethodProp(&shape, onClick).Assigned());
  // With no handler assigned, MethodName has nothing to name.
  EXPECT_EQ(MethodName(root.get(), GetMethodProp(&shape, onClick)), "");

  // Bound by name, the way a reader restores a stored handler name.
  TMethod bound = MethodAddress(root.get(), "shapeclick");
  // The lookup ignores case: "shapeclick" finds the published ShapeClick.
  ASSERT_TRUE(bound.Assigned());
  SetMethodProp(&shape, onClick, bound);
  shape.OnClick(&shape);
  EXPECT_EQ(root->Clicked, &shape);
  EXPECT_TRUE(shape.OnClick == TNotifyEvent(root.get(), &TShapeOwner::ShapeClick));
  // The name comes back in its published spelling.
  EXPECT_EQ(MethodName(root.get(), GetMethodProp(&shape, onClick)), "ShapeClick");

  struct Case {
    const char* name;
    TNotifyEvent handler;
  } const unnamed[] = {
      {"method of another object", TNotifyEvent(other.get(), &TShapeOwner::ShapeClick)},
      {"method that is not published", TNotifyEvent(root.get(), &TShapeOwner::OtherClick)},
      {"lambda", TNotifyEvent([](TObject*) {})},
  };
  // A handler is named only when its object is the given root and its method is published there.
  // Each of these handlers fails one condition, yet GetMethodProp returns it unchanged.
  for (const Case& c : unnamed) {
    SCOPED_TRACE(c.name);
    shape.OnClick = c.handler;
    EXPECT_TRUE(GetMethodProp(&shape, onClick) == TMethod(c.handler));
    EXPECT_EQ(MethodName(root.get(), GetMethodProp(&shape, onClick)), "");
  }

  EXPECT_FALSE(MethodAddress(root.get(), "Nope").Assigned());
  // TShape publishes no methods, so nothing is found on it.
  EXPECT_FALSE(MethodAddress(&shape, "ShapeClick").Assigned());
  // An empty TMethod clears the event.
  SetMethodProp(&shape, onClick, TMethod());
  EXPECT_FALSE(shape.OnClick.Assigned());
}

TEST(LibraryClasses, PublishedPropertiesReachTheirObjects) {
  auto base = MakeComponent<TCloudBase>();
  TCloudBase* b = base.get();
  struct Case {
    const char* prop;
    TTypeKind kind;
    const char* typeName;
  } const cases[] = {
      {"Name", tkUString, "TComponentName"},
      {"Agent", tkUString, "string"},
      {"App", tkClass, "TCloudApp"},
      {"PersistTokens", tkClass, "TPersistTokens"},
      {"Scopes", tkClass, "TStrings"},
      {"Logging", tkEnumeration, "Boolean"},
      {"LogLevel", tkEnumeration, "TLogLevel"},
      {"Version", tkUString, "string"},
      {"OnUploadProgress", tkMethod, "TProgressEvent"},
      {"OnConnected", tkMethod, "TNotifyEvent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prop);
    const TPropInfo* p = Prop(b, c.prop);
    EXPECT_EQ(p->Kind(), c.kind);
    EXPECT_EQ(p->TypeName(), c.typeName);
  }

  // Name goes through the component's own validation. An identifier is accepted, while "1 bad"
  // raises EComponentError rather than a convert error.
  SetPropText(b, Prop(b, "Name"), "Cloud1");
  EXPECT_EQ(b->Name(), "Cloud1");
  EXPECT_THROW(SetPropText(b, Prop(b, "Name"), "1 bad"), EComponentError);
  SetPropText(b, Prop(b, "LogLevel"), "llDetail");
  EXPECT_EQ(b->LogLevel, llDetail);
  EXPECT_EQ(GetPropText(b, Prop(b, "Version")), "4.2.2.0");
  EXPECT_TRUE(Prop(b, "Version")->IsReadOnly());

  // Setting App copies into the component's own object.
  TCloudApp app;
  app.SetKey("key");
  app.CallBackPort = 8080;
  TCloudApp* own = b->App();
  SetObjectProp(b, Prop(b, "App"), &app);
  // App is copied into the component's existing object, whose pointer stays the same.
  EXPECT_EQ(b->App(), own);
  EXPECT_EQ(own->Key(), "key");
  EXPECT_EQ(own->CallBackPort, 8080);

  // App's properties go through its setters.
  SetPropText(own, Prop(own, "Key"), "  trimmed \t");
  EXPECT_EQ(own->Key(), "trimmed");
  SetPropText(own, Prop(own, "CallBackPort"), "70000");
  // The integer property takes 70000 as given.
  EXPECT_EQ(own->CallBackPort, 70000);

  TPersistTokens* tokens = b->PersistTokens();
  SetEnumProp(tokens, Prop(tokens, "Location"), "plRegistry");
  EXPECT_EQ(tokens->Location, plRegistry);
  auto source = MakeComponent<TComponent>();
  SetObjectProp(tokens, Prop(tokens, "DataSource"), source.get());
  EXPECT_EQ(tokens->DataSource(), source.get());
  // DataSource takes a component, but a TCloudApp is rejected with EPropertyConvertError.
  EXPECT_THROW(SetObjectProp(tokens, Prop(tokens, "DataSource"), &app), EPropertyConvertError);
  // Clears the reference before source, declared later, is destroyed at the end of the scope.
  SetObjectProp(tokens, Prop(tokens, "DataSource"), nullptr);
}

}  // namespace
}  // namespace nephora
