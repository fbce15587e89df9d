/*
 * Tests the process-wide component palette. RegisterComponents records page and class entries in
 * the order classes are first registered. A class keeps only its first entry. PalettePage looks a
 * class name up with its exact letter case. A bad argument raises EArgumentException and records
 * none of that call's classes, and concurrent calls leave one entry per class. The palette
 * outlives each test, so every test registers its own TPaletteTool<N> classes through Tool<N>(),
 * and EntriesOf reads back only the classes it is given.
 */
#include "platform/objects/Registration.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/TypInfo.h"

namespace nephora {
namespace {

// The palette is process-wide: each test uses tool classes of its own and looks only at them.
template <int N>
class TPaletteTool : public TComponent {
 public:
  using TComponent::TComponent;
  // Each instantiation reports its own name, the same one Tool<N> registers, so PalettePage can
  // find it by that name.
  std::string ClassName() const override { return "TPaletteTool" + std::to_string(N); }
};

template <int N>
const TClass* Tool() {
  // A function-local static is initialised once, even when several threads call at the same time,
  // so each TPaletteTool<N> is registered with the class registry exactly once.
  static const TClass* const c =
      RegisterClass<TPaletteTool<N>, TComponent>("TPaletteTool" + std::to_string(N));
  return c;
}

/// "page:class" of the palette entries whose class is one of Classes, in palette order.
std::vector<std::string> EntriesOf(std::initializer_list<const TClass*> Classes) {
  std::vector<std::string> out;
  // Loops over the palette first and the classes second, so the result follows palette order, not
  // the order of Classes.
  for (const TPaletteEntry& e : PaletteComponents())
    for (const TClass* c : Classes)
      if (e.Class == c) out.push_back(e.Page + ":" + c->ClassName());
  return out;
}

TEST(Palette, KeepsRegistrationOrderAcrossPages) {
  RegisterComponents("Page B", {Tool<2>(), Tool<1>()});
  RegisterComponents("Page A", {Tool<3>()});
  RegisterComponents("Page B", {Tool<4>()});
  EXPECT_EQ(EntriesOf({Tool<1>(), Tool<2>(), Tool<3>(), Tool<4>()}),
            (std::vector<std::string>{"Page B:TPaletteTool2", "Page B:TPaletteTool1",
                                      "Page A:TPaletteTool3", "Page B:TPaletteTool4"}));
  EXPECT_EQ(PalettePage("TPaletteTool3"), "Page A");
  EXPECT_EQ(PalettePage("TPaletteTool1"), "Page B");
  EXPECT_EQ(PalettePage("tpalettetool1"), "");  // class names count letter case
  EXPECT_EQ(PalettePage("TPaletteToolNever"), "");
  EXPECT_EQ(PalettePage(""), "");
}

TEST(Palette, ARegisteredClassKeepsItsFirstEntry) {
  RegisterComponents("First", {Tool<10>(), Tool<11>()});
  // Tool<10> and Tool<11> already have entries on "First", so this call adds only Tool<12>, on
  // "Second".
  RegisterComponents("Second", {Tool<11>(), Tool<12>(), Tool<10>()});
  // Neither a repeated class within one call nor a later call to an earlier page adds a second
  // entry.
  RegisterComponents("First", {Tool<12>(), Tool<12>()});
  RegisterComponents("Third", {Tool<13>(), Tool<13>()});
  EXPECT_EQ(EntriesOf({Tool<10>(), Tool<11>(), Tool<12>(), Tool<13>()}),
            (std::vector<std::string>{"First:TPaletteTool10", "First:TPaletteTool11",
                                      "Second:TPaletteTool12", "Third:TPaletteTool13"}));
}

TEST(Palette, BadArgumentsRaiseAndRecordNothing) {
  struct Case {
    const char* name;
    std::string page;
    const TClass* second;
    const char* message;
  } const cases[] = {
      {"empty page", "", Tool<21>(), "RegisterComponents: the palette page name is empty"},
      {"nil class after a good one", "Tools", nullptr,
       "RegisterComponents: a component class for the page \"Tools\" is nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Tool<20> is valid, yet the call must record nothing: the bad argument cancels the classes
      // listed before it too.
      RegisterComponents(c.page, {Tool<20>(), c.second});
      ADD_FAILURE() << "no exception";
    } catch (const EArgumentException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_TRUE(EntriesOf({Tool<20>(), Tool<21>()}).empty());
  }
}

TEST(Palette, ConcurrentRegistrationsKeepOneEntryPerClass) {
  const TClass* const tools[] = {Tool<30>(), Tool<31>(), Tool<32>()};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&tools, t] {
      for (int round = 0; round < 50; ++round) {
        // Each thread registers an overlapping pair in a rotating order while other threads read
        // the palette, so every class is offered to many racing calls at once.
        RegisterComponents("Threads", {tools[(t + round) % 3], tools[(t + round + 1) % 3]});
        (void)PaletteComponents();
        (void)PalettePage("TPaletteTool31");
      }
    });
  for (std::thread& t : threads) t.join();
  const std::vector<std::string> entries = EntriesOf({tools[0], tools[1], tools[2]});
  // Four hundred calls, each offering two of the three classes, must still leave exactly three
  // entries, all on "Threads".
  EXPECT_EQ(entries.size(), 3u);
  for (const TClass* c : tools) EXPECT_EQ(PalettePage(c->ClassName()), "Threads");
}

}  // namespace
}  // namespace nephora
