/*
 * Tests for persistent objects, components, collections, the non-owning list and events.
 * TPersistent::Assign copies what the target knows, asks the source's AssignTo for anything else,
 * and raises EConvertError naming both classes when neither knows the pair. Components are built
 * by MakeComponent (no owner) or CreateComponent (owned). An owner frees what it owns and sends
 * insert and remove notifications to itself and to its components, and FreeNotification links
 * carry removals across owners. Collections hold typed items and fold changes into one Update per
 * outermost EndUpdate. TNotifyEvent compares bound methods by object and method. The global
 * gItemsAlive is shared, so each test that reads it resets it first.
 */
#include "platform/objects/Classes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Events.h"
#include "platform/objects/Exceptions.h"

namespace nephora {
namespace {

// ---------------------------------------------------------------------------------------------
// Objects and Assign

// Its class name is "TPoint", as the messages below show.
class TPersistentPoint : public TPersistent {
 public:
  std::string ClassName() const override { return "TPoint"; }
  // Copies X only from another TPersistentPoint. Any other source, nullptr included, goes to the
  // base, which asks the source's AssignTo or raises, as the tests below show.
  void Assign(const TPersistent* Source) override {
    if (const auto* p = dynamic_cast<const TPersistentPoint*>(Source)) {
      X = p->X;
      return;
    }
    TPersistent::Assign(Source);
  }
  int X = 0;
};

// Knows how to copy itself into a TPoint, which does not know it.
class TScalar : public TPersistent {
 public:
  std::string ClassName() const override { return "TScalar"; }
  int V = 0;

 protected:
  // Reached when a TPersistentPoint's Assign falls back to the base: V lands in X. Any other
  // target goes to the base AssignTo, which raises the error naming both classes.
  void AssignTo(TPersistent* Dest) const override {
    if (auto* p = dynamic_cast<TPersistentPoint*>(Dest)) {
      p->X = V;
      return;
    }
    TPersistent::AssignTo(Dest);
  }
};

// The message reads "Cannot assign a <source> to a <target>", with "nil" as the source's name when
// it is nullptr. The third case fails in TPoint's inherited AssignTo, since TPersistent knows no
// source.
TEST(Persistent, AssignErrorsNameBothClasses) {
  TPersistentPoint point;
  TPersistent plain;
  struct Case {
    const char* name;
    TPersistent* target;
    const TPersistent* source;
    const char* message;
  } const cases[] = {
      {"nil source", &point, nullptr, "Cannot assign a nil to a TPoint"},
      {"unknown source", &point, &plain, "Cannot assign a TPersistent to a TPoint"},
      {"base target", &plain, &point, "Cannot assign a TPoint to a TPersistent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.target->Assign(c.source);
      // Reached only if Assign returned normally. Only EConvertError is caught, so any other
      // exception type escapes and fails the test.
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// TPersistentPoint does not know TScalar, so X is 7 only if its fallback reaches
// TScalar::AssignTo.
TEST(Persistent, AssignAsksTheSourcesAssignTo) {
  TPersistentPoint point;
  TScalar scalar;
  scalar.V = 7;
  point.Assign(&scalar);
  EXPECT_EQ(point.X, 7);
}

TEST(Persistent, ClassNamesAreTheirOwn) {
  TObject object;
  TPersistent persistent;
  // MakeComponent hands back an owning pointer: its .get(), .reset() and .release() are used
  // throughout.
  const auto component = MakeComponent<TComponent>();
  TCollection collection;
  TList list;
  TPersistentPoint point;
  EXPECT_EQ(object.ClassName(), "TObject");
  EXPECT_EQ(persistent.ClassName(), "TPersistent");
  EXPECT_EQ(component->ClassName(), "TComponent");
  EXPECT_EQ(collection.ClassName(), "TCollection");
  EXPECT_EQ(list.ClassName(), "TList");
  // Through a TObject reference, so the name comes from the virtual override.
  EXPECT_EQ(static_cast<TObject&>(point).ClassName(), "TPoint");
}

// ---------------------------------------------------------------------------------------------
// Components

/// Records what happens to it in a shared log, and holds an optional reference to another
/// component that it clears on removal.
class TProbe : public TComponent {
 public:
  // Log may be nullptr; then nothing is recorded.
  TProbe(TComponent* AOwner, std::string Tag, std::vector<std::string>* Log)
      : TComponent(AOwner), FTag(std::move(Tag)), FLog(Log) {}
  // Reading Ref's name here turns a Ref left pointing at a freed component into a use after free.
  // The log line records whether csDestroying was already set when this destructor body ran.
  ~TProbe() override {
    if (Ref) Touched = Ref->Name();  // a dangling Ref shows up under ASan
    if (FLog)
      FLog->push_back("free " + FTag +
                      (ComponentState().Contains(csDestroying) ? " destroying" : " alive"));
  }
  std::string ClassName() const override { return "TProbe"; }

  // Moves the free-notification link from the old Ref to the new one, so that freeing Ref sends
  // opRemove here even when the two have different owners.
  void SetRef(TComponent* Value) {
    if (Ref) Ref->RemoveFreeNotification(this);
    Ref = Value;
    if (Ref) Ref->FreeNotification(this);
  }
  TComponent* Ref = nullptr;
  std::string Touched;
  std::vector<std::pair<TComponent*, TOperation>> Seen;

 protected:
  // Every notification is recorded in order. Ref is cleared when its target goes, then the base
  // runs so inherited handling is kept.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    Seen.emplace_back(AComponent, Operation);
    if (Operation == opRemove && AComponent == Ref) Ref = nullptr;
    TComponent::Notification(AComponent, Operation);
  }

 private:
  std::string FTag;
  std::vector<std::string>* FLog;
};

TEST(Component, OwnerFreesWhatItOwnsMarkedDestroying) {
  std::vector<std::string> log;
  {
    auto root = MakeComponent<TProbe>("root", &log);
    auto* a = CreateComponent<TProbe>(root.get(), "a", &log);
    CreateComponent<TProbe>(a, "a1", &log);
    CreateComponent<TProbe>(root.get(), "b", &log);
    // a1 belongs to a, so root counts only a and b.
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(a->Owner(), root.get());
    EXPECT_EQ(root->Components(1)->ComponentIndex(), 1);
  }
  // The root's own flag is set only in the base destructor, after its derived one ran.
  const std::vector<std::string> expected = {"free root alive", "free b destroying",
                                             "free a destroying", "free a1 destroying"};
  // b is freed before a, so the owner frees from the last index down. a1 comes after a's line
  // because a's own destructor body runs before the base destructor frees what a owns.
  EXPECT_EQ(log, expected);
}

TEST(Component, DeletingAnOwnedComponentLeavesItsOwner) {
  auto owner = MakeComponent<TComponent>();
  auto* a = CreateComponent<TComponent>(owner.get());
  auto* b = CreateComponent<TComponent>(owner.get());
  // Deleting it directly takes it out of the owner's list: b moves to index 0, and the owner will
  // not free a a second time.
  delete a;
  ASSERT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), b);
}

TEST(Component, SiblingReferenceIsClearedWhenTheOtherIsFreed) {
  auto owner = MakeComponent<TComponent>();
  auto* holder = CreateComponent<TProbe>(owner.get(), "holder", nullptr);
  auto* target = CreateComponent<TProbe>(owner.get(), "target", nullptr);
  holder->Ref = target;  // no FreeNotification: the owner's notification reaches siblings
  // The owner's opRemove for target reaches holder's Notification, which clears Ref.
  delete target;
  EXPECT_EQ(holder->Ref, nullptr);
}

TEST(Component, SiblingsClearReferencesWhileTheOwnerFreesThem) {
  auto owner = MakeComponent<TComponent>();
  auto* first = CreateComponent<TProbe>(owner.get(), "first", nullptr);
  auto* second = CreateComponent<TProbe>(owner.get(), "second", nullptr);
  // The owner frees the last one first; the other must not keep a dangling pointer that
  // its own destruction could use (ASan would report it).
  first->Ref = second;
  second->Ref = first;
  // second goes first and its removal clears first->Ref; first->Ref is later cleared the same way,
  // so neither destructor reads a freed sibling.
  owner.reset();
  SUCCEED();
}

// The two live under different owners, so only the link that SetRef made can tell holder that
// target is gone.
TEST(Component, FreeNotificationReachesAComponentOfAnotherOwner) {
  auto formA = MakeComponent<TComponent>();
  auto formB = MakeComponent<TComponent>();
  auto* holder = CreateComponent<TProbe>(formA.get(), "holder", nullptr);
  auto* target = CreateComponent<TProbe>(formB.get(), "target", nullptr);
  holder->SetRef(target);
  formB.reset();
  EXPECT_EQ(holder->Ref, nullptr);
}

TEST(Component, FreeNotificationLinkIsDroppedWhenTheListenerGoesFirst) {
  auto formA = MakeComponent<TComponent>();
  auto formB = MakeComponent<TProbe>("formB", nullptr);
  auto* holder = CreateComponent<TProbe>(formA.get(), "holder", nullptr);
  auto* target = CreateComponent<TProbe>(formB.get(), "target", nullptr);
  holder->SetRef(target);
  formA.reset();  // frees holder
  target->Seen.clear();
  delete target;  // must not notify the freed holder
  // target also left formB's list when it was deleted.
  EXPECT_EQ(formB->ComponentCount(), 0);
}

TEST(Component, InsertAndRemoveNotifyTheOwnerAndItsComponents) {
  auto owner = MakeComponent<TProbe>("owner", nullptr);
  auto* sibling = CreateComponent<TProbe>(owner.get(), "sibling", nullptr);
  auto loose = MakeComponent<TComponent>();
  TComponent* moved = loose.get();

  // Drops the insert notification the sibling's creation produced, so only the move below is
  // counted.
  owner->Seen.clear();
  // The owner takes over the released pointer.
  owner->InsertComponent(loose.release());
  EXPECT_EQ(moved->Owner(), owner.get());
  ASSERT_EQ(owner->Seen.size(), 1u);
  // The owner itself hears exactly one notification, the insert of moved.
  EXPECT_EQ(owner->Seen[0], std::make_pair(moved, opInsert));
  ASSERT_FALSE(sibling->Seen.empty());
  // The sibling hears the same insert, passed on by the owner.
  EXPECT_EQ(sibling->Seen.back(), std::make_pair(moved, opInsert));

  owner->RemoveComponent(moved);
  std::unique_ptr<TComponent> released(moved);  // the caller owns it now
  EXPECT_EQ(moved->Owner(), nullptr);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Seen.back(), std::make_pair(moved, opRemove));
  EXPECT_EQ(sibling->Seen.back(), std::make_pair(moved, opRemove));
}

TEST(Component, InsertComponentMovesBetweenOwnersAndRefusesCycles) {
  auto a = MakeComponent<TComponent>();
  auto b = MakeComponent<TComponent>();
  auto* child = CreateComponent<TComponent>(a.get());
  // Moving to b takes child out of a's list.
  b->InsertComponent(child);
  EXPECT_EQ(a->ComponentCount(), 0);
  EXPECT_EQ(child->Owner(), b.get());
  auto* grandChild = CreateComponent<TComponent>(child);
  // Inserting child under its own descendant, or under itself, would make an ownership cycle. Both
  // raise EComponentError and leave child with b.
  EXPECT_THROW(grandChild->InsertComponent(child), EComponentError);
  EXPECT_THROW(child->InsertComponent(child), EComponentError);
  EXPECT_EQ(child->Owner(), b.get());
}

// Holders of a reference to a sibling, each declaring Notification another way. An owner
// forwards notifications only to components that may react, so each must still be reached.
class TRefHolder : public TComponent {
 public:
  using TComponent::TComponent;
  // The sibling to drop on opRemove.
  TComponent* Ref = nullptr;
  // Counts opInsert notifications heard.
  int Inserts = 0;

 protected:
  // What each override below does, then the inherited Notification.
  void Note(TComponent* AComponent, TOperation Operation) {
    // Shared by every override below, so each class differs only in how it declares Notification.
    if (Operation == opInsert) ++Inserts;
    if (Operation == opRemove && AComponent == Ref) Ref = nullptr;
    TComponent::Notification(AComponent, Operation);
  }
};

// Overrides Notification as protected, like the base.
class TProtectedWatch : public TRefHolder {
 public:
  using TRefHolder::TRefHolder;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    Note(AComponent, Operation);
  }
};

// Adds no override of its own and reacts through the one it inherits.
class TInheritedWatch : public TProtectedWatch {
 public:
  using TProtectedWatch::TProtectedWatch;
};

// final, with the override declared protected.
class TSealedWatch final : public TRefHolder {
 public:
  using TRefHolder::TRefHolder;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    Note(AComponent, Operation);
  }
};

// Overrides Notification in a private section.
class TPrivateWatch : public TRefHolder {
 public:
  using TRefHolder::TRefHolder;

 private:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    Note(AComponent, Operation);
  }
};

// Each case makes the holder another way: as a direct child, made alone and then inserted, or
// nested under a plain component. In every case it must hear one insert and have Ref cleared by
// each way a component leaves.
TEST(Component, EveryReceiverAmongPlainSiblingsHearsOfInsertsAndRemovals) {
  struct TCase {
    const char* Name;
    TRefHolder* (*Make)(TComponent* Owner);
  };
  const TCase cases[] = {
      {"protected override",
       [](TComponent* o) -> TRefHolder* { return CreateComponent<TProtectedWatch>(o); }},
      {"inherited override",
       [](TComponent* o) -> TRefHolder* { return CreateComponent<TInheritedWatch>(o); }},
      {"final class",
       [](TComponent* o) -> TRefHolder* { return CreateComponent<TSealedWatch>(o); }},
      {"private override",
       [](TComponent* o) -> TRefHolder* { return CreateComponent<TPrivateWatch>(o); }},
      {"made alone, then inserted",
       [](TComponent* o) -> TRefHolder* {
         // Made without an owner and then inserted; after that the owner holds it, so the smart
         // pointer lets go.
         auto h = MakeComponent<TProtectedWatch>();
         o->InsertComponent(h.get());
         return h.release();
       }},
      {"under a plain component",
       [](TComponent* o) -> TRefHolder* {
         // Two levels down: the holder belongs to a plain component that belongs to owner.
         return CreateComponent<TProtectedWatch>(CreateComponent<TComponent>(o));
       }},
      {"under a plain component inserted later",
       [](TComponent* o) -> TRefHolder* {
         // The holder's owner gets its own owner only after the holder is in place.
         auto mid = MakeComponent<TComponent>();
         auto* h = CreateComponent<TProtectedWatch>(mid.get());
         o->InsertComponent(mid.release());
         return h;
       }},
      {"moved under a plain component",
       [](TComponent* o) -> TRefHolder* {
         // Moved under an owned plain component after it was made.
         auto* mid = CreateComponent<TComponent>(o);
         auto h = MakeComponent<TProtectedWatch>();
         mid->InsertComponent(h.get());
         return h.release();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto owner = MakeComponent<TComponent>();
    // Twenty plain siblings on each side surround the holder with components that have no reaction
    // of their own.
    for (int i = 0; i < 20; ++i) CreateComponent<TComponent>(owner.get());
    auto* target = CreateComponent<TComponent>(owner.get());
    TRefHolder* holder = c.Make(owner.get());
    for (int i = 0; i < 20; ++i) CreateComponent<TComponent>(owner.get());
    holder->Ref = target;
    // Resets the count, so only late's insert below is counted.
    holder->Inserts = 0;

    auto* late = CreateComponent<TComponent>(owner.get());
    // Exactly one insert reaches the holder, even in the nested cases where owner is not its
    // direct owner.
    EXPECT_EQ(holder->Inserts, 1);
    // Freeing target must send the opRemove that clears Ref.
    delete target;
    EXPECT_EQ(holder->Ref, nullptr);
    holder->Ref = late;
    // The other way out: late leaves through RemoveComponent, becomes the caller's, and is then
    // freed. Ref must be clear afterwards.
    owner->RemoveComponent(late);
    delete late;
    EXPECT_EQ(holder->Ref, nullptr);
  }
}

class TBase : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TBase"; }
  std::string Made;

 protected:
  // Runs after the constructors have finished, so the virtual MakePart call reaches the most
  // derived override.
  void AfterConstruction() override {
    TComponent::AfterConstruction();
    Made = MakePart();
  }
  // TDerived overrides it; the result shows which one AfterConstruction reached.
  virtual std::string MakePart() { return "base part"; }
};

class TDerived : public TBase {
 public:
  using TBase::TBase;
  std::string ClassName() const override { return "TDerived"; }

 protected:
  std::string MakePart() override { return "derived part"; }
};

class TFailing : public TComponent {
 public:
  // Freed counts the destructor runs.
  TFailing(TComponent* AOwner, int* Freed) : TComponent(AOwner), FFreed(Freed) {}
  ~TFailing() override { ++*FFreed; }

 protected:
  // Makes every construction fail after the constructors have finished.
  void AfterConstruction() override { throw EAbort("no"); }

 private:
  int* FFreed;
};

TEST(Component, AfterConstructionRunsTheDerivedOverride) {
  auto owner = MakeComponent<TComponent>();
  EXPECT_EQ(CreateComponent<TDerived>(owner.get())->Made, "derived part");
  EXPECT_EQ(MakeComponent<TDerived>()->Made, "derived part");
  EXPECT_EQ(MakeComponent<TBase>()->Made, "base part");
}

TEST(Component, FailedAfterConstructionFreesTheComponent) {
  auto owner = MakeComponent<TComponent>();
  int freed = 0;
  // The failed component's destructor ran once, and it did not stay in the owner's list.
  EXPECT_THROW(CreateComponent<TFailing>(owner.get(), &freed), EAbort);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(owner->ComponentCount(), 0);
  // The same holds for one made without an owner: the count goes from 1 to 2.
  EXPECT_THROW(MakeComponent<TFailing>(&freed), EAbort);
  EXPECT_EQ(freed, 2);
  // CreateComponent needs an owner; an unowned component comes from MakeComponent.
  EXPECT_THROW(CreateComponent<TComponent>(nullptr), EInvalidOperation);
}

TEST(Component, NamesAreIdentifiersUniqueAmongSiblings) {
  auto owner = MakeComponent<TComponent>();
  auto* a = CreateComponent<TComponent>(owner.get());
  auto* b = CreateComponent<TComponent>(owner.get());
  a->SetName("Storage1");
  struct Case {
    const char* name;
    const char* newName;
    const char* error;  // nullptr: accepted
  } const cases[] = {
      {"identifier", "Drop_Box2", nullptr},
      {"underscore first", "_x", nullptr},
      {"empty", "", nullptr},
      {"digit first", "1abc", "'1abc' is not a valid component name"},
      {"blank inside", "a b", "'a b' is not a valid component name"},
      {"sibling's name in other case", "STORAGE1", "A component named STORAGE1 already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset on every case, so a refused name can be checked to leave the old one in place.
    b->SetName("Before");
    if (c.error == nullptr) {
      // Accepted names are letters, digits and underscores not starting with a digit. The empty
      // name is also accepted.
      b->SetName(c.newName);
      EXPECT_EQ(b->Name(), c.newName);
      continue;
    }
    try {
      b->SetName(c.newName);
      ADD_FAILURE() << "no exception";
    } catch (const EComponentError& e) {
      // A sibling's name in any letter case is refused, and the message quotes the name as given.
      EXPECT_EQ(e.Message(), c.error);
    }
    EXPECT_EQ(b->Name(), "Before");
  }
  a->SetName("STORAGE1");  // its own name in another case
  EXPECT_EQ(a->Name(), "STORAGE1");
}

// The owner's look-up by name, with few components (scanned) and with many (indexed): each
// way a name comes, goes or changes must reach it.
TEST(Component, FindComponentFollowsEveryChangeOfNames) {
  // 3 components are looked up by scanning, 100 by the index, so both ways must follow every
  // change.
  for (const int count : {3, 100}) {
    SCOPED_TRACE(count);
    auto owner = MakeComponent<TComponent>();
    auto other = MakeComponent<TComponent>();
    std::vector<TComponent*> made;
    for (int i = 0; i < count; ++i) {
      made.push_back(CreateComponent<TComponent>(owner.get()));
      // Only even indices get names (Part0, Part2, …), so odd ones such as made[1] stay unnamed.
      if (i % 2 == 0) made.back()->SetName("Part" + std::to_string(i));
    }
    // Look-up ignores letter case.
    EXPECT_EQ(owner->FindComponent("part0"), made[0]);
    EXPECT_EQ(owner->FindComponent("PART2"), made[2]);
    EXPECT_EQ(owner->FindComponent(""), nullptr);  // unnamed ones are never found
    EXPECT_EQ(owner->FindComponent("Part1"), nullptr);
    // An unnamed sibling cannot take a taken name in another case either.
    EXPECT_THROW(made[1]->SetName("pArT0"), EComponentError);

    made[0]->SetName("Renamed");  // the old name is free, the new one taken
    EXPECT_EQ(owner->FindComponent("Part0"), nullptr);
    EXPECT_EQ(owner->FindComponent("renamed"), made[0]);
    // The freed name Part0 can now go to another sibling.
    made[1]->SetName("Part0");
    EXPECT_EQ(owner->FindComponent("Part0"), made[1]);

    delete made[2];  // freed: its name is free
    EXPECT_EQ(owner->FindComponent("Part2"), nullptr);
    made[1]->SetName("Part2");
    // The name of a freed component is likewise free for reuse.
    EXPECT_EQ(owner->FindComponent("Part2"), made[1]);

    owner->RemoveComponent(made[1]);  // released to the caller, then given to another owner
    EXPECT_EQ(owner->FindComponent("Part2"), nullptr);
    other->InsertComponent(made[1]);
    EXPECT_EQ(other->FindComponent("Part2"), made[1]);
    auto* clash = CreateComponent<TComponent>(owner.get());
    clash->SetName("Part2");
    // owner already has a Part2 (clash), so the move is refused and made[1] stays with other under
    // its name.
    EXPECT_THROW(owner->InsertComponent(made[1]), EComponentError);
    EXPECT_EQ(other->FindComponent("Part2"), made[1]);
    owner->InsertComponent(made[0]);  // its own owner already: nothing changes
    EXPECT_EQ(owner->FindComponent("Renamed"), made[0]);
  }
}

// Many names come and go in an arbitrary order: every one left is found under its name in
// any letter case, and none of those gone.
TEST(Component, FindComponentKeepsEveryNameThroughManyRemovals) {
  auto owner = MakeComponent<TComponent>();
  std::vector<TComponent*> made;
  // Names C0 to C2999 fill the owner well past the indexed size.
  for (int i = 0; i < 3000; ++i) {
    made.push_back(CreateComponent<TComponent>(owner.get()));
    made.back()->SetName("C" + std::to_string(i));
  }
  std::vector<bool> gone(made.size());
  for (std::size_t step = 0, i = 0; step < made.size() / 2; ++step) {
    i = (i + 1237) % made.size();  // 1237 is prime to 3000: every index once
    // Each step renames an index divisible by 3 and frees any other. The first step reaches 1237
    // (remainder 1, freed), the next 2474 (remainder 2, freed), then 711 (remainder 0, renamed
    // Renamed711).
    if (i % 3 == 0) {
      made[i]->SetName("Renamed" + std::to_string(i));
    } else {
      delete made[i];
      gone[i] = true;
    }
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string name = "c" + std::to_string(i);
    if (gone[i]) {
      EXPECT_EQ(owner->FindComponent(name), nullptr);
    } else if (made[i]->Name() != "C" + std::to_string(i)) {
      EXPECT_EQ(owner->FindComponent(name), nullptr);
      EXPECT_EQ(owner->FindComponent("RENAMED" + std::to_string(i)), made[i]);
    } else {
      EXPECT_EQ(owner->FindComponent(name), made[i]);
    }
  }
}

TEST(Component, StateFlags) {
  auto owner = MakeComponent<TComponent>();
  auto* child = CreateComponent<TComponent>(owner.get());
  // Designing reaches the existing child at once.
  owner->SetDesigning(true);
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
  // A child created later also starts out designing.
  EXPECT_TRUE(CreateComponent<TComponent>(owner.get())->ComponentState().Contains(csDesigning));
  owner->SetLoading(true);
  owner->SetReading(true);
  // Loading and reading were set on the owner alone, and the set now holds exactly these three
  // flags.
  EXPECT_EQ(owner->ComponentState(), (TComponentState{csDesigning, csLoading, csReading}));
  // Loaded clears csLoading but leaves csReading set.
  owner->Loaded();
  EXPECT_FALSE(owner->ComponentState().Contains(csLoading));
  EXPECT_TRUE(owner->ComponentState().Contains(csReading));
}

TEST(Component, IndexErrors) {
  auto owner = MakeComponent<TComponent>();
  try {
    // An empty owner has no index 0, and the message names the index.
    owner->Components(0);
    ADD_FAILURE() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (0)");
  }
}

// ---------------------------------------------------------------------------------------------
// Collections

int gItemsAlive = 0;

class TNote : public TCollectionItem {
 public:
  // gItemsAlive rises and falls with each TNote, so tests can see which items were freed.
  TNote() { ++gItemsAlive; }
  ~TNote() override { --gItemsAlive; }
  std::string ClassName() const override { return "TNote"; }
  void Assign(const TPersistent* Source) override {
    if (const auto* n = dynamic_cast<const TNote*>(Source)) {
      Text = n->Text;
      return;
    }
    TCollectionItem::Assign(Source);
  }
  void SetText(const std::string& Value) {
    Text = Value;
    // Tells the collection that this item changed; Update then receives the item itself, as the
    // update test shows.
    Changed(false);
  }
  std::string Text;
};

class TNotes : public TCollectionOf<TNote> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TNotes"; }
  std::vector<TCollectionItem*> Updates;

 protected:
  // Records each Update argument: nullptr for a change to the whole collection, the item for an
  // item's own change.
  void Update(TCollectionItem* Item) override { Updates.push_back(Item); }
};

std::vector<std::string> Texts(const TNotes& Notes) {
  std::vector<std::string> r;
  // The typed collection iterates as TNote pointers.
  for (TNote* n : Notes) r.push_back(n->Text);
  return r;
}

TEST(Collection, TypedAddInsertAndIndex) {
  TNotes notes;
  notes.Add()->Text = "a";
  notes.Add()->Text = "c";
  // Insert(1) places the new item between "a" and "c".
  TNote* b = notes.Insert(1);
  b->Text = "b";
  EXPECT_EQ(Texts(notes), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(b->Index(), 1);
  EXPECT_EQ(b->Collection(), &notes);
  // An item's owner is its collection.
  EXPECT_EQ(b->GetOwner(), &notes);
  EXPECT_EQ(notes.Items(2)->Text, "c");
  EXPECT_EQ(notes.Items(0)->ClassName(), "TNote");
}

TEST(Collection, SetIndexMovesTheItem) {
  TNotes notes;
  for (const char* t : {"a", "b", "c", "d"}) notes.Add()->Text = t;
  // "d" moves from 3 to 1 and the items in between shift up: a d b c.
  notes.Items(3)->SetIndex(1);
  EXPECT_EQ(Texts(notes), (std::vector<std::string>{"a", "d", "b", "c"}));
  // "a" moves from 0 to the end: d b c a.
  notes.Items(0)->SetIndex(3);
  EXPECT_EQ(Texts(notes), (std::vector<std::string>{"d", "b", "c", "a"}));
  notes.Updates.clear();
  notes.Items(2)->SetIndex(2);  // where it is: nothing changes
  EXPECT_TRUE(notes.Updates.empty());
  notes.Items(2)->SetIndex(0);
  EXPECT_EQ(Texts(notes), (std::vector<std::string>{"c", "d", "b", "a"}));
  // A real move makes exactly one whole-collection Update.
  EXPECT_EQ(notes.Updates, std::vector<TCollectionItem*>{nullptr});
  // -1 and Count are both refused with the index in the message, and the order stays as it was.
  for (int bad : {-1, 4}) {
    try {
      notes.Items(0)->SetIndex(bad);
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
  EXPECT_EQ(Texts(notes), (std::vector<std::string>{"c", "d", "b", "a"}));
}

TEST(Collection, FreeingAnItemRemovesIt) {
  // Reset, since the counter is shared by every test.
  gItemsAlive = 0;
  {
    TNotes notes;
    for (const char* t : {"a", "b", "c", "d"}) notes.Add()->Text = t;
    // Deleting an item takes it out of the collection and renumbers those after it.
    delete notes.Items(1);
    EXPECT_EQ(Texts(notes), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(notes.Items(1)->Index(), 1);
    // Delete frees the item, so two are left alive.
    notes.Delete(0);
    EXPECT_EQ(Texts(notes), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(gItemsAlive, 2);
    // Clear frees every item.
    notes.Clear();
    EXPECT_EQ(notes.Count(), 0);
    EXPECT_EQ(gItemsAlive, 0);
    notes.Add();
    notes.Add();
  }
  EXPECT_EQ(gItemsAlive, 0);  // the collection frees its items
}

// Items taken out keep their state and belong to no collection; putting them back frees what
// the collection held meanwhile, and items taken and dropped are freed on their own.
TEST(Collection, TakenItemsComeBackInOrder) {
  gItemsAlive = 0;
  {
    TNotes notes;
    for (const char* t : {"a", "b"}) notes.Add()->Text = t;
    TNote* a = notes.Items(0);
    // The items come out as owning pointers in their collection order.
    auto taken = notes.TakeItems();
    EXPECT_EQ(notes.Count(), 0);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].get(), a);
    EXPECT_EQ(a->Collection(), nullptr);
    // Held only while the others are out; RestoreItems frees it, so two items stay alive.
    notes.Add()->Text = "meanwhile";
    notes.Updates.clear();
    notes.RestoreItems(std::move(taken));
    EXPECT_EQ(Texts(notes), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a->Collection(), &notes);
    // Putting items back makes one whole-collection Update.
    EXPECT_EQ(notes.Updates, std::vector<TCollectionItem*>{nullptr});
    EXPECT_EQ(gItemsAlive, 2);
    // The returned vector is dropped at once, so the items it holds are freed and none stay alive.
    notes.TakeItems();
    EXPECT_EQ(notes.Count(), 0);
    EXPECT_EQ(gItemsAlive, 0);
  }
  EXPECT_EQ(gItemsAlive, 0);
}

TEST(Collection, SetItemAssignsIntoTheExistingItem) {
  TNotes notes;
  notes.Add()->Text = "old";
  TNote* before = notes.Items(0);
  TNotes other;
  other.Add()->Text = "new";
  // The source is assigned into the existing item: the item's identity stays, and the source keeps
  // its text.
  notes.SetItem(0, other.Items(0));
  EXPECT_EQ(notes.Items(0), before);
  EXPECT_EQ(before->Text, "new");
  EXPECT_EQ(other.Items(0)->Text, "new");
}

TEST(Collection, AssignReplacesWithCopies) {
  TNotes source;
  for (const char* t : {"x", "y"}) source.Add()->Text = t;
  TNotes target;
  target.Add()->Text = "gone";
  // The old "gone" item is dropped and the target gets its own copies, so later edits to the
  // source do not reach it.
  target.Assign(&source);
  EXPECT_EQ(Texts(target), (std::vector<std::string>{"x", "y"}));
  EXPECT_NE(target.Items(0), source.Items(0));
  source.Items(0)->Text = "changed";
  EXPECT_EQ(target.Items(0)->Text, "x");

  target.Assign(&target);  // to itself: unchanged
  EXPECT_EQ(Texts(target), (std::vector<std::string>{"x", "y"}));

  TPersistentPoint point;
  try {
    // A point is not a collection, so the message names both classes and the target keeps its two
    // items.
    target.Assign(&point);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TPoint to a TNotes");
  }
  EXPECT_EQ(target.Count(), 2);
}

TEST(Collection, IndexErrors) {
  TNotes notes;
  notes.Add();
  notes.Add();
  struct Case {
    const char* name;
    void (*call)(TNotes&);
    const char* message;
  } const cases[] = {
      {"item -1", [](TNotes& n) { n.Items(-1); }, "List index out of bounds (-1)"},
      {"item count", [](TNotes& n) { n.Items(2); }, "List index out of bounds (2)"},
      {"delete", [](TNotes& n) { n.Delete(5); }, "List index out of bounds (5)"},
      {"insert past end", [](TNotes& n) { n.Insert(3); }, "List index out of bounds (3)"},
      {"set item", [](TNotes& n) { n.SetItem(2, nullptr); }, "List index out of bounds (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Every out-of-range call is refused before anything changes, so Count stays 2.
      c.call(notes);
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(notes.Count(), 2);
  }
}

TEST(Collection, UpdateRunsOnceAfterTheOutermostEndUpdate) {
  TNotes notes;
  notes.Add();
  // Outside an update, Add runs Update(nullptr) at once.
  EXPECT_EQ(notes.Updates, (std::vector<TCollectionItem*>{nullptr}));
  notes.Items(0)->SetText("t");
  EXPECT_EQ(notes.Updates.back(), notes.Items(0));

  notes.Updates.clear();
  notes.BeginUpdate();
  notes.BeginUpdate();
  notes.Add();
  notes.Items(0)->SetText("u");
  notes.EndUpdate();
  // The inner EndUpdate leaves one level open, so Update is not run yet.
  EXPECT_TRUE(notes.Updates.empty());
  notes.EndUpdate();
  // The whole batch, including the item's SetText, ends in one Update(nullptr) instead of one per
  // change.
  EXPECT_EQ(notes.Updates, (std::vector<TCollectionItem*>{nullptr}));
}

// A collection base with its own constructor arguments, typed further by TCollectionOf.
class TFolderItems : public TCollection {
 public:
  // Its extra constructor argument must pass through TCollectionOf.
  TFolderItems(TPersistent* AOwner, std::string AFolder)
      : TCollection(AOwner), Folder(std::move(AFolder)) {}
  std::string Folder;
};

TEST(Collection, TypedOverACustomBase) {
  TPersistentPoint owner;
  // The second template argument is the base; the constructor arguments go to it.
  TCollectionOf<TNote, TFolderItems> items(&owner, "/docs");
  EXPECT_EQ(items.Folder, "/docs");
  EXPECT_EQ(items.Owner(), &owner);
  TNote* n = items.Add();
  n->Text = "in folder";
  EXPECT_EQ(items.Items(0), n);
}

// ---------------------------------------------------------------------------------------------
// Non-owning list

TEST(List, AddInsertRemoveExtract) {
  // The list never frees what it holds, so stack objects can go in.
  TObject a, b, c;
  TList list;
  // Add returns the index where the pointer landed.
  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.Add(&c), 1);
  list.Insert(1, &b);
  // a is now in the list twice, at 0 and 3.
  list.Add(&a);
  EXPECT_EQ(list.IndexOf(&a), 0);
  EXPECT_EQ(list.IndexOf(&c), 2);
  EXPECT_EQ(list.Remove(&a), 0);  // the first of the two
  EXPECT_EQ(list.IndexOf(&a), 2);
  // Extract returns the pointer it took out, or nullptr when it is absent; Remove returns -1 in
  // that case.
  EXPECT_EQ(list.Extract(&b), &b);
  EXPECT_EQ(list.Extract(&b), nullptr);
  EXPECT_EQ(list.Remove(&b), -1);
  std::vector<TObject*> seen(list.begin(), list.end());
  EXPECT_EQ(seen, (std::vector<TObject*>{&c, &a}));
  list.Delete(0);
  EXPECT_EQ(list.Items(0), &a);
  try {
    list.Items(1);
    ADD_FAILURE() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (1)");
  }
  // With one item, index 2 is past the end even for Insert.
  EXPECT_THROW(list.Insert(2, &b), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Events

class TListener : public TObject {
 public:
  void OnOne(TObject*) { ++Ones; }
  void OnTwo(TObject*) { ++Twos; }
  int Ones = 0;
  int Twos = 0;
};

// Adds nothing; it is used to bind an inherited method through the derived class.
class TSubListener : public TListener {};

// Bound methods are equal when object and method match. A wrapped lambda equals only copies of the
// same TNotifyEvent, so wrapping one lambda twice gives two unequal events.
TEST(Event, ComparesBoundMethodsByObjectAndMethod) {
  TListener x, y;
  TSubListener sub;
  auto lambda = [](TObject*) {};
  const TNotifyEvent wrapped = lambda;
  const TNotifyEvent copy = wrapped;
  struct Case {
    const char* name;
    TNotifyEvent a, b;
    bool equal;
  } const cases[] = {
      {"both unassigned", TNotifyEvent(), nullptr, true},
      {"same object and method", {&x, &TListener::OnOne}, {&x, &TListener::OnOne}, true},
      {"other object", {&x, &TListener::OnOne}, {&y, &TListener::OnOne}, false},
      {"other method", {&x, &TListener::OnOne}, {&x, &TListener::OnTwo}, false},
      {"inherited method through the derived class",
       {&sub, &TListener::OnOne},
       {static_cast<TListener*>(&sub), &TListener::OnOne},
       true},
      {"assigned and unassigned", {&x, &TListener::OnOne}, nullptr, false},
      {"lambda and its copy", wrapped, copy, true},
      {"same lambda wrapped twice", lambda, lambda, false},
      {"lambda and method", lambda, {&x, &TListener::OnOne}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Checked both ways, so equality must be symmetric.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
  }
}

TEST(Event, InvokesClearsAndTestsAssigned) {
  TListener x;
  TNotifyEvent e;
  EXPECT_FALSE(e);
  // Calling an unassigned event does nothing.
  e(nullptr);  // unassigned: nothing happens
  e = TNotifyEvent(&x, &TListener::OnOne);
  EXPECT_TRUE(e.Assigned());
  e(&x);
  EXPECT_EQ(x.Ones, 1);
  e = nullptr;
  EXPECT_FALSE(e.Assigned());
  EXPECT_TRUE(e == nullptr);
  // An empty std::function counts as unassigned.
  EXPECT_FALSE(TNotifyEvent(std::function<void(TObject*)>()).Assigned());
}

TEST(Event, HandlerMayClearItsOwnEvent) {
  TNotifyEvent e;
  int calls = 0;
  std::string big(100, 'x');  // a capture large enough to live on the heap
  e = [&e, &calls, big](TObject*) {
    e = nullptr;
    ++calls;
    // Runs after the handler cleared its own event, so the call must keep the callable and its
    // capture alive until the handler returns.
    EXPECT_EQ(big.size(), 100u);
  };
  e(nullptr);
  e(nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(Event, ProgressEventPassesItsArguments) {
  std::string file;
  std::int64_t position = 0, total = 0;
  TProgressEvent e = [&](TObject*, const std::string& f, std::int64_t p, std::int64_t t) {
    file = f;
    position = p;
    total = t;
  };
  // A position past the 32-bit range must come through whole, and a total of 0 must not be
  // refused.
  e(nullptr, "a.txt", std::int64_t{5} << 32, 0);
  EXPECT_EQ(file, "a.txt");
  EXPECT_EQ(position, std::int64_t{5} << 32);
  EXPECT_EQ(total, 0);
}

// Records, in BeforeDestruction, the class its virtual ClassName reaches.
class TTwoPhaseBase : public TComponent {
 public:
  explicit TTwoPhaseBase(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TTwoPhaseBase"; }
  // Must be set before the component is freed: BeforeDestruction writes to it unchecked.
  std::vector<std::string>* Seen = nullptr;

 protected:
  // Runs before any destructor body, so ClassName still reaches the most derived class.
  void BeforeDestruction() override {
    Seen->push_back("before " + ClassName());
    TComponent::BeforeDestruction();
  }
};

class TTwoPhaseDerived : public TTwoPhaseBase {
 public:
  explicit TTwoPhaseDerived(TComponent* AOwner) : TTwoPhaseBase(AOwner) {}
  // Logs after BeforeDestruction's entry, showing the order of the two.
  ~TTwoPhaseDerived() override { Seen->push_back("~TTwoPhaseDerived"); }
  std::string ClassName() const override { return "TTwoPhaseDerived"; }
};

TEST(ComponentTest, BeforeDestructionRunsOnTheWholeObjectOnEveryWayOut) {
  std::vector<std::string> seen;
  auto alone = MakeComponent<TTwoPhaseDerived>();
  alone->Seen = &seen;
  alone.reset();
  // Freed without an owner: BeforeDestruction comes first and sees the derived class.
  EXPECT_EQ(seen, (std::vector<std::string>{"before TTwoPhaseDerived", "~TTwoPhaseDerived"}));

  seen.clear();
  auto owner = MakeComponent<TComponent>();
  CreateComponent<TTwoPhaseDerived>(owner.get())->Seen = &seen;
  TComponent* deleted = CreateComponent<TTwoPhaseDerived>(owner.get());
  static_cast<TTwoPhaseDerived*>(deleted)->Seen = &seen;
  delete deleted;  // through a pointer to the base class
  owner.reset();
  // The deleted one's pair comes first, then the pair of the one the owner freed.
  EXPECT_EQ(seen, (std::vector<std::string>{"before TTwoPhaseDerived", "~TTwoPhaseDerived",
                                            "before TTwoPhaseDerived", "~TTwoPhaseDerived"}));
}

// A component only ever leaves through a delete, which runs BeforeDestruction: one made
// anywhere but on the heap is refused, and leaves its would-be owner untouched.
TEST(ComponentTest, AComponentLivesOnTheHeapOnly) {
  struct THolder {
    // A component held by value is not on the heap and is refused.
    TComponent Inner{nullptr};
  };
  auto owner = MakeComponent<TComponent>();
  // A temporary is refused too, even with an owner.
  EXPECT_THROW(TComponent(owner.get()), EInvalidOperation);
  EXPECT_THROW(THolder(), EInvalidOperation);
  // Neither refused component joined the owner's list.
  EXPECT_EQ(owner->ComponentCount(), 0);

  // A component made while another one's new-expression runs does not confuse the two.
  struct TWithPart : TComponent {
    TWithPart(TComponent* AOwner, std::unique_ptr<TComponent> APart)
        : TComponent(AOwner), Part(std::move(APart)) {}
    std::unique_ptr<TComponent> Part;
  };
  const std::unique_ptr<TWithPart> made(new TWithPart(owner.get(), MakeComponent<TComponent>()));
  EXPECT_NE(made->Part, nullptr);
  // Only made belongs to owner; Part was made without an owner and is freed with made through the
  // smart pointer member.
  EXPECT_EQ(owner->ComponentCount(), 1);
}

}  // namespace
}  // namespace nephora
