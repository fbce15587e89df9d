// A change hook is the application's code: one that raises never ends the process. When the
// change ended normally its exception reaches the caller; while another exception unwinds it
// is not heard, and that one goes on.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"

namespace nephora {
namespace {

struct TNamed : TCollectionItem {
  std::string Name;
};

// A collection whose change hook refuses while Refuse is set.
struct TRefusingItems : TCollectionOf<TNamed> {
  bool Refuse = false;
  void Update(TCollectionItem*) override {
    if (Refuse) throw Exception("hook refused");
  }
};

// What the call raised: its message, "" for nothing.
std::string Raised(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

TEST(ChangeHooks, AHookThatRaisesReachesTheCallerOfEachChange) {
  struct Case {
    const char* name;
    std::function<void(TStringList& List)> change;
    std::vector<std::string> after;  // the lines the change leaves
  };
  TStringList source;
  source.Add("x");
  source.Add("y");
  const Case cases[] = {
      {"AddStrings", [&](TStringList& L) { L.AddStrings(source); }, {"a", "x", "y"}},
      {"SetText", [](TStringList& L) { L.SetText("b\r\nc"); }, {"b", "c"}},
      {"Assign", [&](TStringList& L) { L.Assign(&source); }, {"x", "y"}},
      {"SetCommaText", [](TStringList& L) { L.SetCommaText("d,e"); }, {"d", "e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    list.Add("a");
    list.OnChange = [](TObject*) { throw Exception("hook refused"); };
    EXPECT_EQ(Raised([&] { c.change(list); }), "hook refused");
    // The change was made; the hook's refusal is the application's to handle.
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
    EXPECT_EQ(lines, c.after);
  }

  // A collection's items put back outside an update.
  TRefusingItems items;
  items.Add()->Name = "held";
  std::vector<std::unique_ptr<TCollectionItem>> taken = items.TakeItems();
  TCollectionItem* const held = taken.front().get();
  items.Refuse = true;
  EXPECT_EQ(Raised([&] { items.RestoreItems(std::move(taken)); }), "hook refused");
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items(0), held);
}

TEST(ChangeHooks, AHookThatRaisesWhileAnotherErrorUnwindsIsNotHeard) {
  TStringList list;
  list.OnChange = [](TObject*) { throw Exception("hook refused"); };
  EXPECT_EQ(Raised([&] {
              const internal::TUpdateScope<TStrings> update(list);
              list.Add("a");
              throw Exception("the work failed");
            }),
            "the work failed");
  TRefusingItems items;
  items.Refuse = true;
  EXPECT_EQ(Raised([&] {
              const internal::TUpdateScope<TCollection> update(items);
              items.Add()->Name = "a";
              throw Exception("the work failed");
            }),
            "the work failed");
  // And once the work ends normally, the hook's exception is the one that goes on.
  EXPECT_EQ(Raised([&] {
              const internal::TUpdateScope<TCollection> update(items);
              items.Add()->Name = "b";
            }),
            "hook refused");
  EXPECT_EQ(items.Count(), 2);
}

}  // namespace
}  // namespace nephora
