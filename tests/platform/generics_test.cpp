/*
 * Checks the generic containers: the dotted class names they report for each element type, the
 * class records that registering them creates, which objects an owning list or dictionary frees,
 * and that a dictionary keeps insertion order and rejects duplicate keys. TCounted ties each
 * instance to an outside counter, so every ownership check reads straight from that counter's
 * value. The class and container registrations below run at static initialisation, before any
 * test, and the name, parent and element checks rely on them.
 */
#include "platform/objects/Generics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/objects/GenericsRtti.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/TypInfo.h"

namespace nephora {
namespace {

using generics::TDictionary;
using generics::TObjectDictionary;
using generics::TObjectList;

/// Counts its live instances, so that ownership shows.
class TCounted : public TObject {
 public:
  // Each instance adds one to the counter it is given, and its destructor takes that one back;
  // with no counter it counts nothing.
  explicit TCounted(int* ALive = nullptr) : FLive(ALive) {
    if (FLive != nullptr) ++*FLive;
  }
  ~TCounted() override {
    if (FLive != nullptr) --*FLive;
  }
  std::string ClassName() const override { return "TCounted"; }

 private:
  int* FLive;
};
// Never registered, so the tests can see how a container of an unknown element class is named and
// then refused.
class TUnregistered : public TObject {};

// TCounted is registered under a dotted name before the container registrations that follow, since
// those name their element by it.
[[maybe_unused]] const TClass* const CountedClass =
    RegisterClass<TCounted, TObject>("GenericsTest.TCounted");
[[maybe_unused]] const TClass* const CountedListClass =
    generics::RegisterGenericClass<TObjectList<TCounted>>();
[[maybe_unused]] const TClass* const CountedDictionaryClass =
    generics::RegisterGenericClass<TObjectDictionary<std::string, TCounted>>();

// Scalar types map to fixed System names and a std::vector to TArray<...>. An unregistered class
// falls back to System.TObject in the name, even though registering such a container throws (see
// the next test).
TEST(Generics, ClassNamesSpellDottedElementTypes) {
  struct Case {
    const char* name;
    std::string actual;
    const char* expected;
  } const cases[] = {
      {"strings", generics::TList<std::string>().ClassName(), "TList<System.string>"},
      {"integers", generics::TList<std::int32_t>().ClassName(), "TList<System.Integer>"},
      {"64-bit", generics::TList<std::int64_t>().ClassName(), "TList<System.Int64>"},
      {"bytes", generics::TList<std::uint8_t>().ClassName(), "TList<System.Byte>"},
      {"doubles", generics::TList<double>().ClassName(), "TList<System.Double>"},
      {"arrays of strings", generics::TList<std::vector<std::string>>().ClassName(),
       "TList<TArray<System.string>>"},
      {"objects", TObjectList<TCounted>().ClassName(), "TObjectList<GenericsTest.TCounted>"},
      {"unregistered objects", TObjectList<TUnregistered>().ClassName(),
       "TObjectList<System.TObject>"},
      {"dictionary", TDictionary<std::string, TObject*>().ClassName(),
       "TDictionary<System.string,System.TObject>"},
      {"object dictionary", TObjectDictionary<std::string, TCounted>().ClassName(),
       "TObjectDictionary<System.string,GenericsTest.TCounted>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST(Generics, RegisteredContainersKnowTheirParentAndElements) {
  // ClassOf finds the record made by the static registration above, and it is the same record
  // GetClass returns for the full dotted name.
  const TClass* list = ClassOf<TObjectList<TCounted>>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetClass("TObjectList<GenericsTest.TCounted>"), list);
  // An object list's parent is the plain list of the same element type.
  ASSERT_NE(list->ClassParent(), nullptr);
  EXPECT_EQ(list->ClassParent()->ClassName(), "TList<GenericsTest.TCounted>");
  ASSERT_NE(list->ElementType(), nullptr);
  EXPECT_EQ(list->ElementType()->Kind, tkClass);
  EXPECT_EQ(list->ElementType()->ClassType, CountedClass);
  EXPECT_EQ(ClassOf<generics::TList<std::string>>()->ElementType()->Name, "string");
  EXPECT_EQ(ClassOf<generics::TList<std::int32_t>>()->ElementType()->Name, "Integer");
  EXPECT_EQ(ClassOf<generics::TList<double>>()->ElementType()->Name, "Double");
  // Registering again gives the class registered; a container whose element class is not
  // registered cannot be named, so it is refused.
  EXPECT_EQ(generics::RegisterGenericClass<TObjectList<TCounted>>(), list);
  EXPECT_THROW(generics::RegisterGenericClass<TObjectList<TUnregistered>>(), EInvalidOperation);
}

TEST(Generics, ObjectListFreesWhatItOwns) {
  int live = 0;
  {
    TObjectList<TCounted> list;
    for (int i = 0; i < 4; ++i) list.Add(new TCounted(&live));
    EXPECT_EQ(live, 4);
    // Delete frees the first item, so the count goes from 4 to 3.
    list.Delete(0);
    EXPECT_EQ(live, 3);
    TCounted* kept = list.Extract(list.Items(0));  // handed back, not freed
    EXPECT_EQ(live, 3);
    // Extract only removed the item from the list, so the test frees it itself.
    delete kept;
    // The count goes from 3 to 2 when kept is deleted, to 3 with the new object, and back to 2
    // once the replaced item is freed.
    list.SetItems(0, new TCounted(&live));  // the replaced one is freed
    EXPECT_EQ(live, 2);
    // Index 5 is past the two items held, so Items raises EListError.
    EXPECT_THROW(list.Items(5), EListError);
  }
  // Leaving the scope freed the two items the list still owned.
  EXPECT_EQ(live, 0);
  TCounted outside(&live);
  {
    // Passing false makes the list borrow its items: it frees nothing when destroyed, so the stack
    // object is never deleted.
    TObjectList<TCounted> borrowing(false);
    borrowing.Add(&outside);
  }
  EXPECT_EQ(live, 1);
}

TEST(Generics, DictionaryEnumeratesInAddedOrderAndRefusesDuplicates) {
  TDictionary<std::string, int> d;
  d.Add("zulu", 1);
  d.Add("alpha", 2);
  d.Add("mike", 3);
  d.AddOrSetValue("zulu", 9);  // keeps its place
  d.Remove("alpha");
  std::vector<std::string> keys;
  // Enumeration yields pairs in insertion order: zulu keeps its first slot after taking the new
  // value, and alpha is gone.
  for (const auto& p : d) keys.push_back(p.Key + "=" + std::to_string(p.Value));
  EXPECT_EQ(keys, (std::vector<std::string>{"zulu=9", "mike=3"}));
  try {
    d.Add("mike", 4);
    ADD_FAILURE() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "Duplicates not allowed");
  }
  // The refused Add left the old value of 3 in place.
  EXPECT_EQ(d.Items("mike"), 3);
  EXPECT_THROW(d.Items("alpha"), EListError);

  int live = 0;
  {
    TObjectDictionary<std::string, TCounted> objects;
    objects.Add("a", new TCounted(&live));
    // The counter is 1 after Add, 2 with the new value, and back to 1 once the old value is freed.
    objects.AddOrSetValue("a", new TCounted(&live));  // the old value is freed
    EXPECT_EQ(live, 1);
    auto* spare = new TCounted(&live);
    EXPECT_THROW(objects.Add("a", spare), EListError);  // not taken: still the caller's
    delete spare;
  }
  // Destroying the dictionary freed its one remaining value.
  EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace nephora
