/*
 * Tests the process-wide settings of TCloudPersistence and the class and type queries it offers.
 * It checks the settings' starting values and CreateObject, which looks a class up by name, checks
 * its base and either throws or returns nil depending on IgnoreExceptions. It also checks how
 * element and value classes are read out of generic class names, the type tests reached through
 * Tests() and how a descendant's override of IsDescendingClass reaches the tests that call it.
 * Small classes registered at namespace scope give class names that only look like generic lists,
 * so the name parsing can be tested without real generic types.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "PersistenceFixture.h"
#include "persistence/CloudPersistence.h"
#include "platform/objects/GenericsRtti.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/StringList.h"

namespace nephora::sample {
namespace {

// A list of objects whose element class name holds a type word, and registered classes whose
// names only look like generic lists.
class TStringHolder : public TObject {
 public:
  std::string ClassName() const override { return "TStringHolder"; }
  std::string Text;
};
using TStringHolderList = generics::TObjectList<TStringHolder>;

// Its class name claims a list of TSampleShape from a unit named Other; the element lookup must
// drop that unit to land on the registered TSampleShape.
class TOtherUnitList : public TObject {
 public:
  std::string ClassName() const override { return "TObjectList<Other.TSampleShape>"; }
};
class TNowhereList : public TObject {
 public:
  // No class named TNothing is registered under any unit, so the element lookup has to fall back
  // to TObject.
  std::string ClassName() const override { return "TObjectList<Nowhere.TNothing>"; }
};
class TNowhereDictionary : public TObject {
 public:
  // The value type sits after the comma; Other.TSamplePoint resolves to TSamplePoint by the same
  // unit-dropping lookup used for lists.
  std::string ClassName() const override { return "TDictionary<System.string,Other.TSamplePoint>"; }
};

// These registrations run during static initialisation, before any test, so ClassOf and the name
// lookups find these classes; Text is registered as the holder's one property.
[[maybe_unused]] const TClass* const StringHolderClass =
    RegisterClass<TStringHolder, TObject>("TStringHolder").Property("Text", &TStringHolder::Text);
// The element class name contains "String" inside "TStringHolder", and the type tests below must
// not take that for a list of strings.
[[maybe_unused]] const TClass* const StringHolderListClass =
    generics::RegisterGenericClass<TStringHolderList>();
[[maybe_unused]] const TClass* const OtherUnitListClass =
    RegisterClass<TOtherUnitList, TObject>("TObjectList<Other.TSampleShape>");
[[maybe_unused]] const TClass* const NowhereListClass =
    RegisterClass<TNowhereList, TObject>("TObjectList<Nowhere.TNothing>");
[[maybe_unused]] const TClass* const NowhereDictionaryClass =
    RegisterClass<TNowhereDictionary, TObject>("TDictionary<System.string,Other.TSamplePoint>");

// Runs without a settings guard, so it sees the values the settings start with.
// ExcludePropertyList is a separate fixed list of 53 names from "Align" to "Width", while
// FExcludeProperties starts empty.
TEST(CloudPersistence, SettingsStartAsDocumented) {
  EXPECT_EQ(TCloudPersistence::ClassTypeVariable, "$type");
  EXPECT_FALSE(TCloudPersistence::IgnoreExceptions);
  EXPECT_EQ(TCloudPersistence::FIOReference, nullptr);
  EXPECT_EQ(TCloudPersistence::FRootObject, nullptr);
  EXPECT_TRUE(TCloudPersistence::FExcludeProperties.empty());
  EXPECT_FALSE(TCloudPersistence::FOnCustomWriteProperty.Assigned());
  EXPECT_FALSE(TCloudPersistence::FOnCustomReadProperty.Assigned());
  EXPECT_EQ(ExcludePropertyList.size(), 53u);
  EXPECT_EQ(ExcludePropertyList.front(), "Align");
  EXPECT_EQ(ExcludePropertyList.back(), "Width");
}

// The guard is held because the loop below sets IgnoreExceptions to true.
TEST(CloudPersistence, CreateObjectHoldsTheBaseAndNamesTheClass) {
  TPersistenceSettingsGuard settings;
  const TClass* persistent = ClassOf<TPersistent>();
  const TClass* component = ClassOf<TComponent>();

  // TSampleShape descends from TPersistent, so the base check passes and the object is built by
  // its constructor.
  auto shape = TCloudPersistence::CreateObject("TSampleShape", persistent);
  ASSERT_NE(dynamic_cast<TSampleShape*>(shape.get()), nullptr);
  // Made by its constructor: the owned lists exist.
  EXPECT_NE(static_cast<TSampleShape*>(shape.get())->Lines(), nullptr);
  // A unit-qualified name finds the same class, and a nullptr base skips the base check.
  EXPECT_NE(dynamic_cast<TSampleShape*>(
                TCloudPersistence::CreateObject("Unit1.TSampleShape", nullptr).get()),
            nullptr);
  auto item = TCloudPersistence::CreateObject("TSamplePoint", nullptr);
  ASSERT_NE(dynamic_cast<TSamplePoint*>(item.get()), nullptr);
  // A collection item made by name belongs to no collection.
  EXPECT_EQ(static_cast<TSamplePoint*>(item.get())->Collection(), nullptr);
  auto form = TCloudPersistence::CreateObject("TSampleForm", component);
  ASSERT_NE(dynamic_cast<TSampleForm*>(form.get()), nullptr);
  // A component made by name has no owner.
  EXPECT_EQ(static_cast<TSampleForm*>(form.get())->Owner(), nullptr);

  struct Case {
    const char* name;
    const char* className;
    const TClass* base;
    const char* message;
  } const cases[] = {
      {"not registered", "TMissingShape", persistent, "Type \"TMissingShape\" not found"},
      {"wrong base", "TSampleShape", component,
       "Type \"TSampleShape\" does not inherit from TComponent"},
  };
  // Each failing case is run twice: it must throw with the exact message while IgnoreExceptions is
  // false, and return nullptr once it is true.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset on every pass, because the previous iteration left IgnoreExceptions set to true.
    TCloudPersistence::IgnoreExceptions = false;
    try {
      TCloudPersistence::CreateObject(c.className, c.base);
      // Reached only if CreateObject returned instead of throwing.
      ADD_FAILURE() << "no exception";
    } catch (const ECloudReaderException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // Ignoring exceptions gives nil in both cases: never an object outside the base.
    TCloudPersistence::IgnoreExceptions = true;
    EXPECT_EQ(TCloudPersistence::CreateObject(c.className, c.base), nullptr);
  }
}

// Tests() gives the class's own instance, whose virtual type tests are called here. For
// TSampleShapeList the name "TObjectList<Unit1.TSampleShape>" yields TSampleShape. Every name that
// yields no registered class yields TObject.
TEST(CloudPersistence, GenericNamesAreParsedFromDottedArguments) {
  const TCloudPersistence& t = TCloudPersistence::Tests();
  const TClass* shapeList = ClassOf<TSampleShapeList>();
  ASSERT_NE(shapeList, nullptr);
  EXPECT_EQ(shapeList->ClassName(), "TObjectList<Unit1.TSampleShape>");
  EXPECT_EQ(TSampleShapeList().ClassName(), "TObjectList<Unit1.TSampleShape>");
  EXPECT_EQ(TSampleShapeDictionary().ClassName(),
            "TObjectDictionary<System.string,Unit1.TSampleShape>");

  struct Case {
    const char* name;
    const TClass* list;
    const TClass* expected;
  } const cases[] = {
      {"whole dotted name", shapeList, ClassOf<TSampleShape>()},
      {"name without its unit", ClassOf<TOtherUnitList>(), ClassOf<TSampleShape>()},
      {"nothing registered", ClassOf<TNowhereList>(), ClassOf<TObject>()},
      {"found through the generic ancestor", ClassOf<TCloudStringList>(), ClassOf<TObject>()},
      {"not a list", ClassOf<TSampleShape>(), ClassOf<TObject>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.GetGenericListType(c.list), c.expected);
  }
  // For a dictionary the value type is the argument after the comma, e.g.
  // "System.string,Unit1.TSampleShape" gives TSampleShape; a class that is no dictionary gives
  // TObject.
  EXPECT_EQ(t.GetGenericDictionaryValueType(ClassOf<TSampleShapeDictionary>()),
            ClassOf<TSampleShape>());
  EXPECT_EQ(t.GetGenericDictionaryValueType(ClassOf<TNowhereDictionary>()),
            ClassOf<TSamplePoint>());
  EXPECT_EQ(t.GetGenericDictionaryValueType(ClassOf<TSampleShape>()), ClassOf<TObject>());
}

// The type word given to IsGenericList is matched regardless of letter case ("integer" matches the
// integer list), and an empty word accepts any generic list. Class, colour and date names are
// matched with case counted.
TEST(CloudPersistence, TypeTestsFollowNamesAndRegisteredElements) {
  const TCloudPersistence& t = TCloudPersistence::Tests();
  struct Case {
    const char* name;
    bool actual;
    bool expected;
  } const cases[] = {
      {"list of strings", t.IsGenericList(ClassOf<TCloudStringList>(), "String"), true},
      {"list of strings is no list of integers",
       t.IsGenericList(ClassOf<TCloudStringList>(), "Integer"), false},
      {"list of integers", t.IsGenericList(ClassOf<TCloudIntegerList>(), "integer"), true},
      {"list of doubles", t.IsGenericList(ClassOf<TCloudDoubleList>(), "Double"), true},
      {"list of objects", t.IsGenericList(ClassOf<TCloudObjectList>(), ""), true},
      {"objects whose class name holds String",
       t.IsGenericList(ClassOf<TStringHolderList>(), "String"), false},
      {"that list is still a generic list", t.IsGenericList(ClassOf<TStringHolderList>(), ""),
       true},
      {"unregistered elements: the name decides",
       t.IsGenericList(ClassOf<TOtherUnitList>(), "Shape"), true},
      {"dictionary", t.IsGenericDictionary(ClassOf<TCloudObjectDictionary>()), true},
      {"a dictionary is no list", t.IsGenericList(ClassOf<TCloudObjectDictionary>(), ""), false},
      {"pointer list", t.IsList(ClassOf<TList>()), true},
      {"generic list is no pointer list", t.IsList(ClassOf<TCloudObjectList>()), false},
      {"collection", t.IsCollection(ClassOf<TSamplePoints>()), true},
      {"component", t.IsComponent(ClassOf<TSampleForm>()), true},
      {"shape is no component", t.IsComponent(ClassOf<TSampleShape>()), false},
      {"picture", t.IsBitmap(ClassOf<TPicture>()), true},
      {"bitmap graphic", t.IsBitmap(ClassOf<TBitmap>()), true},
      {"strings", t.IsStrings(ClassOf<TStringList>()), true},
      {"nil class", t.IsStrings(nullptr), false},
      {"letter case counts in class names",
       t.IsDescendingClass(ClassOf<TList>(), std::array<std::string_view, 1>{"tlist"}), false},
      {"colour names",
       t.IsColor("TAlphaColor") && t.IsColor("TColor") && t.IsColor("TGraphicsColor"), true},
      {"colour names count case", t.IsColor("tcolor"), false},
      {"date-time names", t.IsDate("TDate") && t.IsDateTime("TDateTime") && t.IsTime("TTime"),
       true},
      {"date-time names count case", t.IsDateTime("TDATETIME"), false},
      {"graphics kinds",
       t.IsStrokeKind("TCloudGraphicsStrokeKind") && t.IsFillKind("TCloudGraphicsFillKind"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

/// A descendant that counts plain "TObject" as a component: tests called through it change.
class TLooseTests : public TCloudPersistence {
 public:
  // Any list naming "TComponent" is answered true for every non-null class; every other list goes
  // to the base class.
  bool IsDescendingClass(const TClass* AClass,
                         std::span<const std::string_view> AList) const override {
    for (std::string_view name : AList)
      if (name == "TComponent") return AClass != nullptr;
    return TCloudPersistence::IsDescendingClass(AClass, AList);
  }
};

// The same property and class are asked about through Tests() and through the descendant, so the
// two results differ only by the override.
TEST(CloudPersistence, DescendantTestChangesTheCallsMadeThroughIt) {
  TLooseTests loose;
  TSampleSettings settings;
  TSampleShape shape;
  settings.Target = nullptr;
  // The partner checked is the settings' Font property.
  const TPropInfo* partner = GetPropInfo(&settings, "Font");
  // The font is not a component, so it is not assignable by the class's own tests...
  EXPECT_FALSE(TCloudPersistence::Tests().IsAssignableProperty(&settings, partner));
  EXPECT_FALSE(TCloudPersistence::Tests().IsComponent(ClassOf(&shape)));
  // ...but it is through the descendant, whose IsComponent calls its IsDescendingClass.
  EXPECT_TRUE(loose.IsComponent(ClassOf(&shape)));
  // IsAssignableProperty reaches IsComponent through virtual dispatch, so the loose answer carries
  // through.
  EXPECT_TRUE(loose.IsAssignableProperty(&settings, partner));
  // IsCollection's class list does not name TComponent, so the base test still answers false for a
  // string list.
  EXPECT_FALSE(loose.IsCollection(ClassOf<TStringList>()));
}

// The list is cleared between calls so that each check sees only one property's names. For a set
// property the names are those of its element enumeration, a Boolean gives "False,True" and an
// integer gives none.
TEST(CloudPersistence, PropertyTypeQueries) {
  TStringList values;
  TCloudPersistence::GetEnumValues(values, GetPropInfo(ClassOf<TSampleShape>(), "Kind"));
  EXPECT_EQ(values.CommaText(), "skBox,skRound,skStar,skCloud");
  values.Clear();
  TCloudPersistence::GetEnumValues(values, GetPropInfo(ClassOf<TSampleSettings>(), "Kinds"));
  EXPECT_EQ(values.CommaText(), "skBox,skRound,skStar,skCloud");
  values.Clear();
  TCloudPersistence::GetEnumValues(values, GetPropInfo(ClassOf<TSampleSettings>(), "Flag"));
  EXPECT_EQ(values.CommaText(), "False,True");
  values.Clear();
  TCloudPersistence::GetEnumValues(values, GetPropInfo(ClassOf<TSampleSettings>(), "Count"));
  EXPECT_EQ(values.Count(), 0);

  const TPropInfo* kind = GetPropInfo(ClassOf<TSampleShape>(), "Kind");
  const TPropInfo* target = GetPropInfo(ClassOf<TSampleShape>(), "Target");
  EXPECT_EQ(TCloudPersistence::GetPropInfoTypeName(kind), "TSampleKind");
  EXPECT_EQ(
      TCloudPersistence::GetPropInfoTypeName(GetPropInfo(ClassOf<TSampleSettings>(), "Stamp")),
      "TDateTime");
  // Ordinal 2 is the third name of TSampleKind, "skStar".
  EXPECT_EQ(TCloudPersistence::GetEnumName(TCloudPersistence::GetPropInfoDataTypeInfo(kind), 2),
            "skStar");
  // A class-typed property has no data type info, but its class type is still reported, here
  // TComponent.
  EXPECT_EQ(TCloudPersistence::GetPropInfoDataTypeInfo(target), nullptr);
  EXPECT_EQ(TCloudPersistence::GetPropInfoDataTypeInfoClassType(target), ClassOf<TComponent>());
  const TCloudPersistence& t = TCloudPersistence::Tests();
  EXPECT_TRUE(t.IsReadOnly(GetPropInfo(ClassOf<TSampleSettings>(), "PointCount")));
  EXPECT_TRUE(t.IsWriteOnly(GetPropInfo(ClassOf<TSampleSettings>(), "SecretCode")));
  EXPECT_EQ(t.GetPropInfoType(kind), tkEnumeration);
  EXPECT_EQ(t.GetPropInfoName(kind), "Kind");
}

}  // namespace
}  // namespace nephora::sample
