/*
 * Writes component trees to form text with TWriter and reads them back with TReader, both
 * resolving classes, enumerations and properties through the registry that the RegisterEnum and
 * RegisterClass calls below fill at start-up. The fixture classes give many kinds of property,
 * nested objects, a collection, a string list, references, events, self-defined text and binary
 * properties and a subcomponent. FixtureForm builds the tree whose text must match the golden
 * file; the other tests pin which values are written, exact round trips, lenient raw text, error
 * messages with their line, reading into an existing root and references outside the form.
 */
#include "platform/markup/FormFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pictures_support.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {
namespace {

// Both enumerations are written and read by their value names, which RegisterEnum registers
// further down.
enum TFixtureShade { shPlain, shShaded, shGlossy };
enum TFixtureMark { fmStar, fmDot, fmRing };
using TFixtureMarks = TSet<TFixtureMark>;

/// The components of a form in the order their Loaded ran.
std::vector<std::string>& FixtureLoadedOrder() {
  // This function-local static is shared by every test, so each test that checks the order clears
  // it before reading a form.
  static std::vector<std::string> order;
  return order;
}

/// A nested settings object.
class TFixtureSettings : public TPersistent {
 public:
  // The registry and the written text both use this name for the class, as in "component
  // TFixtureRoot".
  std::string ClassName() const override { return "TFixtureSettings"; }
  int Depth = 0;
  std::string Label;
  TFixtureShade Shade = shPlain;

  // Copies the three fields from another TFixtureSettings, and hands any other source to
  // TPersistent::Assign. The root's SetSettings relies on this to copy values into the object it
  // owns.
  void Assign(const TPersistent* Source) override {
    const auto* s = dynamic_cast<const TFixtureSettings*>(Source);
    if (s == nullptr) return TPersistent::Assign(Source);
    Depth = s->Depth;
    Label = s->Label;
    Shade = s->Shade;
  }
};

class TFixtureEntry : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TFixtureEntry"; }
  std::string Title;
  int Weight = 1;
};

class TFixtureChild : public TComponent {
 public:
  explicit TFixtureChild(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TFixtureChild"; }

  // A reference to another component, written as @ followed by its name. Notification clears it
  // when that component is removed.
  TFixtureChild* Peer = nullptr;
  std::string Note;
  TNotifyEvent OnPing;

  // Appends the component's name to the shared order, which the tests compare with the reading
  // order.
  void Loaded() override {
    TComponent::Loaded();
    FixtureLoadedOrder().push_back(Name());
  }

 protected:
  // Clears Peer when the component it names is being removed, so Peer is not left pointing at a
  // freed object. The base call then does the usual handling.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && AComponent == Peer) Peer = nullptr;
    TComponent::Notification(AComponent, Operation);
  }
};

/// A component with a property of every kind, a nested object, a collection, a string list,
/// references, an event, and a text and a binary property of its own.
class TFixtureRoot : public TComponent {
 public:
  explicit TFixtureRoot(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TFixtureRoot"; }

  const std::string& Caption() const noexcept { return FCaption; }
  // Besides setting the caption, this records whether the call came while the component was both
  // loading and reading, which the golden test expects for a caption read from a form.
  void SetCaption(std::string_view Value) {
    FCaption = std::string(Value);
    CaptionSetWhileLoading = ComponentState().Contains(csLoading) &&
                             ComponentState().Contains(csReading);
  }
  std::int32_t Count = 0;
  std::int32_t Limit = 10;
  std::int64_t Big = 0;
  std::uint64_t Huge = 0;
  float Scale = 0;
  double Ratio = 0;
  char Letter = 'a';
  TFixtureShade Shade = shPlain;
  TFixtureMarks Marks;
  bool Active = false;
  std::string Note;
  // The registry writes Note only when this returns true, so the value "auto" is left out.
  bool IsNoteStored() const { return Note != "auto"; }
  std::string Hidden;
  std::string Password;
  // This property has a getter only, so the registry treats it as read-only: the writer leaves it
  // out and the reader refuses a value for it.
  std::string Version() const { return "1.0"; }
  TFixtureSettings* Settings() const { return FSettings.get(); }
  // The setters copy contents into the owned objects through Assign, and the getters hand out
  // those same objects. The pointers therefore stay fixed for the component's life.
  void SetSettings(const TFixtureSettings* Value) { FSettings->Assign(Value); }
  TCollection* Entries() const { return FEntries.get(); }
  void SetEntries(const TCollection* Value) { FEntries->Assign(Value); }
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(const TStrings* Value) { FLines->Assign(Value); }
  TFixtureChild* Buddy = nullptr;
  TNotifyEvent OnAction;
  // Published with Method below, so an event bound to it is written by this name and bound to the
  // new root when read.
  void RootAction(TObject* /*Sender*/) { ++Actions; }

  // Stored by the component itself.
  std::string Tokens;
  std::string Blob;

  int Actions = 0;
  bool CaptionSetWhileLoading = false;
  // The snapshot Loaded takes; see Loaded below.
  std::string LoadedSaw;

  /// The owned component at Index when it is a TFixtureChild (a form may own any class
  /// there); nullptr otherwise.
  TFixtureChild* Child(int Index) const {
    // An index at or past ComponentCount answers nullptr instead of reaching Components.
    return Index < ComponentCount() ? dynamic_cast<TFixtureChild*>(Components(Index)) : nullptr;
  }

  void Loaded() override {
    TComponent::Loaded();
    FixtureLoadedOrder().push_back(Name());
    // Builds caption|Buddy's name|first child's Peer name|Tokens|Blob size|entry count, with nil
    // for a missing reference. The golden test compares this to show that every value, reference
    // and defined property was in place before Loaded ran.
    const TFixtureChild* first = Child(0);
    LoadedSaw = FCaption + "|" + (Buddy ? Buddy->Name() : "nil") + "|" +
                (first && first->Peer ? first->Peer->Name() : "nil") + "|" + Tokens + "|" +
                IntToStr(static_cast<std::int64_t>(Blob.size())) + "|" +
                IntToStr(FEntries->Count());
  }

 protected:
  void DefineProperties(TFiler& Filer) override {
    TComponent::DefineProperties(Filer);
    // Tokens is a text value the component writes and reads itself, stored only when it is not
    // empty. Blob goes through a stream as raw bytes, also only when it is not empty.
    Filer.DefineProperty(
        "Tokens", [this](TReader& R) { Tokens = R.ReadString(); },
        [this](TWriter& W) { W.WriteString(Tokens); }, !Tokens.empty());
    Filer.DefineBinaryProperty(
        "Blob", [this](TStream& S) { Blob = ReadAll(S); },
        [this](TStream& S) { S.WriteBuffer(Blob.data(), static_cast<std::int64_t>(Blob.size())); },
        !Blob.empty());
  }

  // Clears Buddy when that component is removed, the same way TFixtureChild clears Peer.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && AComponent == Buddy) Buddy = nullptr;
    TComponent::Notification(AComponent, Operation);
  }

 private:
  std::string FCaption;
  // The owned objects are made together with the component, so the getters have an object to
  // return from construction on.
  std::unique_ptr<TFixtureSettings> FSettings = std::make_unique<TFixtureSettings>();
  // A TCollectionOf<TFixtureEntry> makes each added item a TFixtureEntry, which the tests cast
  // back to.
  std::unique_ptr<TCollection> FEntries = std::make_unique<TCollectionOf<TFixtureEntry>>();
  std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
};

/// Makes its Inner component itself and publishes it (read-only) as a subcomponent.
class TFixtureHolder : public TComponent {
 public:
  explicit TFixtureHolder(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TFixtureHolder"; }
  TFixtureChild* Inner() const noexcept { return FInner; }
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(const TPicture* Value) { FPicture->Assign(Value); }

 protected:
  // The inner child is made after construction, owned by the holder, and marked as a subcomponent.
  // It is then written inside its Inner property as an object rather than as a component block of
  // its own, and reading fills this same child.
  void AfterConstruction() override {
    TComponent::AfterConstruction();
    FInner = CreateComponent<TFixtureChild>(this);
    FInner->SetSubComponent(true);
  }

 private:
  TFixtureChild* FInner = nullptr;
  std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
};

// These registrations run during static initialization, before any test, and the names given here
// are the ones the form text uses.
[[maybe_unused]] const TTypeInfo* const FixtureShadeType =
    RegisterEnum<TFixtureShade>("TFixtureShade", {"shPlain", "shShaded", "shGlossy"});
[[maybe_unused]] const TTypeInfo* const FixtureMarkType =
    RegisterEnum<TFixtureMark>("TFixtureMark", {"fmStar", "fmDot", "fmRing"});

// Default sets the value at which a property is left out of the text.
[[maybe_unused]] const TClass* const FixtureSettingsClass =
    RegisterClass<TFixtureSettings, TPersistent>("TFixtureSettings")
        .Property("Depth", &TFixtureSettings::Depth)
        .Default(0)
        .Property("Label", &TFixtureSettings::Label)
        .Property("Shade", &TFixtureSettings::Shade)
        .Default(shPlain);
[[maybe_unused]] const TClass* const FixtureEntryClass =
    RegisterClass<TFixtureEntry, TCollectionItem>("TFixtureEntry")
        .Property("Title", &TFixtureEntry::Title)
        .Property("Weight", &TFixtureEntry::Weight)
        .Default(1);
[[maybe_unused]] const TClass* const FixtureChildClass =
    RegisterClass<TFixtureChild, TComponent>("TFixtureChild")
        .Property("Peer", &TFixtureChild::Peer)
        .Property("Note", &TFixtureChild::Note)
        .Property("OnPing", &TFixtureChild::OnPing);
// Stored with a method asks that predicate, and Stored(false) keeps the property out of the text.
// Secret writes it only when the writer's StoreSecrets is set, and a getter without a setter makes
// the property read-only.
[[maybe_unused]] const TClass* const FixtureRootClass =
    RegisterClass<TFixtureRoot, TComponent>("TFixtureRoot")
        .Property("Caption", &TFixtureRoot::Caption, &TFixtureRoot::SetCaption)
        .Property("Count", &TFixtureRoot::Count)
        .Property("Limit", &TFixtureRoot::Limit)
        .Default(10)
        .Property("Big", &TFixtureRoot::Big)
        .Property("Huge", &TFixtureRoot::Huge)
        .Property("Scale", &TFixtureRoot::Scale)
        .Property("Ratio", &TFixtureRoot::Ratio)
        .Property("Letter", &TFixtureRoot::Letter)
        .Default('a')
        .Property("Shade", &TFixtureRoot::Shade)
        .Default(shPlain)
        .Property("Marks", &TFixtureRoot::Marks)
        .Property("Active", &TFixtureRoot::Active)
        .Default(false)
        .Property("Note", &TFixtureRoot::Note)
        .Stored(&TFixtureRoot::IsNoteStored)
        .Property("Hidden", &TFixtureRoot::Hidden)
        .Stored(false)
        .Property("Password", &TFixtureRoot::Password)
        .Secret()
        .Property("Version", &TFixtureRoot::Version)
        .Property("Settings", &TFixtureRoot::Settings, &TFixtureRoot::SetSettings)
        .Property("Entries", &TFixtureRoot::Entries, &TFixtureRoot::SetEntries)
        .Property("Lines", &TFixtureRoot::Lines, &TFixtureRoot::SetLines)
        .Property("Buddy", &TFixtureRoot::Buddy)
        .Property("OnAction", &TFixtureRoot::OnAction)
        .Method("RootAction", &TFixtureRoot::RootAction);
[[maybe_unused]] const TClass* const FixtureHolderClass =
    RegisterClass<TFixtureHolder, TComponent>("TFixtureHolder")
        .Property("Inner", &TFixtureHolder::Inner)
        .Property("Picture", &TFixtureHolder::Picture, &TFixtureHolder::SetPicture);

std::string FormFixturePath(const std::string& Name) {
  // NEPHORA_TEST_DATA is a macro naming the test data folder.
  return std::string(NEPHORA_TEST_DATA) + "/forms/" + Name;
}

std::string WriteForm(TComponent& Root, bool StoreSecrets = false) {
  TStringStream out;
  TWriter writer(out);
  // Secret properties are written only when this flag is set.
  writer.StoreSecrets = StoreSecrets;
  writer.WriteRootComponent(Root);
  return out.DataString();
}

template <class T>
std::unique_ptr<T> ReadForm(const std::string& Text) {
  TStringStream in(Text);
  TReader reader(in);
  std::unique_ptr<TComponent> root = reader.ReadRootComponent();
  // Ownership is released only when the root has the expected class. Otherwise the unique_ptr
  // frees the tree on return and the caller gets nullptr.
  auto* typed = dynamic_cast<T*>(root.get());
  if (typed == nullptr) return nullptr;
  root.release();
  return std::unique_ptr<T>(typed);
}

/// The fixture of the golden file.
std::unique_ptr<TFixtureRoot> FixtureForm() {
  // Builds the tree whose text is the golden file: a root with two named children, values off
  // their defaults, and references and handlers that cross between components.
  auto root = MakeComponent<TFixtureRoot>();
  root->SetName("Main");
  auto* first = CreateComponent<TFixtureChild>(root.get());
  first->SetName("First");
  auto* second = CreateComponent<TFixtureChild>(root.get());
  second->SetName("Second");
  root->SetCaption("Orders \"Q1\"");
  root->Count = 3;
  root->Limit = 25;
  // This is −(2^53 + 1), which no double holds exactly, so the value survives only if integers are
  // written as integers.
  root->Big = -9007199254740993;
  // The largest unsigned 64-bit value exercises the unsigned path.
  root->Huge = std::numeric_limits<std::uint64_t>::max();
  root->Scale = 0.1f;
  root->Ratio = 2.5e-7;
  root->Letter = 'z';
  root->Shade = shGlossy;
  root->Marks = {fmStar, fmRing};
  root->Active = true;
  root->Note = "kept";
  // Hidden is Stored(false) and Password is secret, so neither appears in the golden file.
  root->Hidden = "not stored";
  root->Password = "hunter2";
  root->Settings()->Depth = 4;
  root->Settings()->Label = "deep";
  auto* entries = static_cast<TCollectionOf<TFixtureEntry>*>(root->Entries());
  entries->Add()->Title = "one";
  TFixtureEntry* two = entries->Add();
  two->Title = "two";
  two->Weight = 5;
  root->Lines()->Add("alpha");
  root->Lines()->Add("beta, gamma");
  root->Lines()->Add("tab\there");
  root->Buddy = second;
  root->OnAction = TNotifyEvent(root.get(), &TFixtureRoot::RootAction);
  root->Tokens = "A1B2C3D4";
  // Blob holds the bytes 0 to 39, so its last byte is 39, or 0x27.
  for (int i = 0; i < 40; ++i) root->Blob += static_cast<char>(i);
  // First's Peer names Second, which the text defines only after First, so the reader has to
  // resolve the name later.
  first->Peer = second;
  first->OnPing = TNotifyEvent(root.get(), &TFixtureRoot::RootAction);
  second->Note = "last";
  return root;
}

bool HasLine(const std::string& Text, const std::string& Line) {
  // A newline is added in front so the first line can match too; a line counts only if a newline
  // follows it.
  return ("\n" + Text).find("\n" + Line + "\n") != std::string::npos;
}

TEST(FormFiles, FixtureWritesItsGoldenFile) {
  auto root = FixtureForm();
  // The written text must equal the golden file byte for byte, and the writing flag must be
  // cleared once writing ends.
  EXPECT_EQ(WriteForm(*root), ReadFileBytes(FormFixturePath("fixture.form")));
  EXPECT_FALSE(root->ComponentState().Contains(csWriting));
}

TEST(FormFiles, GoldenFileReadsBackEveryValueAndWritesTheSameBytes) {
  const std::string golden = ReadFileBytes(FormFixturePath("fixture.form"));
  FixtureLoadedOrder().clear();
  auto root = ReadForm<TFixtureRoot>(golden);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), "Main");
  EXPECT_EQ(root->Caption(), "Orders \"Q1\"");
  EXPECT_EQ(root->Count, 3);
  EXPECT_EQ(root->Limit, 25);
  EXPECT_EQ(root->Big, -9007199254740993);
  EXPECT_EQ(root->Huge, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(root->Scale, 0.1f);
  EXPECT_EQ(root->Ratio, 2.5e-7);
  EXPECT_EQ(root->Letter, 'z');
  EXPECT_EQ(root->Shade, shGlossy);
  EXPECT_TRUE(root->Marks == (TFixtureMarks{fmStar, fmRing}));
  EXPECT_TRUE(root->Active);
  EXPECT_EQ(root->Note, "kept");
  // Neither value was written, so the copy keeps the empty strings the constructor gave it.
  EXPECT_EQ(root->Hidden, "");
  EXPECT_EQ(root->Password, "");
  EXPECT_EQ(root->Settings()->Depth, 4);
  EXPECT_EQ(root->Settings()->Label, "deep");
  ASSERT_EQ(root->Entries()->Count(), 2);
  const auto* two = static_cast<TFixtureEntry*>(root->Entries()->Items(1));
  EXPECT_EQ(static_cast<TFixtureEntry*>(root->Entries()->Items(0))->Weight, 1);
  EXPECT_EQ(two->Title, "two");
  EXPECT_EQ(two->Weight, 5);
  // The string list reads back with CRLF after each line.
  EXPECT_EQ(root->Lines()->Text(), "alpha\r\nbeta, gamma\r\ntab\there\r\n");
  ASSERT_EQ(root->ComponentCount(), 2);
  TFixtureChild* first = root->Child(0);
  TFixtureChild* second = root->Child(1);
  EXPECT_EQ(first->Name(), "First");
  EXPECT_EQ(second->Note, "last");
  EXPECT_EQ(root->Buddy, second);
  EXPECT_EQ(first->Peer, second);  // written after the reference to it
  // Both events were written as the method name and now call the new root's RootAction, each
  // adding one to Actions.
  root->OnAction(root.get());
  first->OnPing(first);
  EXPECT_EQ(root->Actions, 2);  // both handlers are the new root's own method
  EXPECT_EQ(root->Tokens, "A1B2C3D4");
  EXPECT_EQ(root->Blob.size(), 40u);
  EXPECT_EQ(root->Blob[39], '\x27');

  // Loaded ran once per component, in reading order, after every value and reference was in.
  EXPECT_EQ(FixtureLoadedOrder(), (std::vector<std::string>{"Main", "First", "Second"}));
  EXPECT_EQ(root->LoadedSaw, "Orders \"Q1\"|Second|Second|A1B2C3D4|40|2");
  // The reader set Caption through its setter while csLoading and csReading were both on.
  EXPECT_TRUE(root->CaptionSetWhileLoading);
  for (const TComponent* c : {static_cast<TComponent*>(root.get()), static_cast<TComponent*>(first)})
    EXPECT_TRUE(c->ComponentState().Empty());

  // Writing the read tree again gives the golden bytes back.
  EXPECT_EQ(WriteForm(*root), golden);
}

// Each case starts from a fresh root, changes one thing and looks for one exact line. Ordinals are
// left out at their declared default, strings and numbers when empty or zero, and nested objects,
// collections, string lists and nil references when there is nothing to write. An empty set with
// no default is still written.
TEST(FormFiles, DefaultsStoredFlagsAndSecretsDecideWhatIsWritten) {
  struct Case {
    const char* name;
    std::function<void(TFixtureRoot&)> set;
    const char* line;
    bool written;
    bool storeSecrets = false;
  } const cases[] = {
      {"ordinal at its declared default", [](TFixtureRoot& r) { r.Limit = 10; }, "  Limit = 10",
       false},
      {"ordinal off its default", [](TFixtureRoot& r) { r.Limit = 0; }, "  Limit = 0", true},
      {"ordinal without a default", [](TFixtureRoot& r) { r.Count = 0; }, "  Count = 0", true},
      {"Boolean at its default", [](TFixtureRoot& r) { r.Active = false; }, "  Active = False",
       false},
      {"enumeration at its default", [](TFixtureRoot& r) { r.Shade = shPlain; },
       "  Shade = shPlain", false},
      {"empty set without a default", [](TFixtureRoot&) {}, "  Marks = []", true},
      {"empty string", [](TFixtureRoot& r) { r.SetCaption(""); }, "  Caption = \"\"", false},
      {"number 0", [](TFixtureRoot& r) { r.Ratio = 0; }, "  Ratio = 0", false},
      {"stored predicate false", [](TFixtureRoot& r) { r.Note = "auto"; }, "  Note = \"auto\"",
       false},
      {"stored predicate true", [](TFixtureRoot& r) { r.Note = "mine"; }, "  Note = \"mine\"",
       true},
      {"stored false", [](TFixtureRoot& r) { r.Hidden = "x"; }, "  Hidden = \"x\"", false},
      {"read-only", [](TFixtureRoot&) {}, "  Version = \"1.0\"", false},
      {"secret", [](TFixtureRoot& r) { r.Password = "hunter2"; }, "  Password = \"hunter2\"",
       false},
      {"secret with StoreSecrets", [](TFixtureRoot& r) { r.Password = "hunter2"; },
       "  Password = \"hunter2\"", true, true},
      {"nested object at its defaults", [](TFixtureRoot& r) { r.Settings()->Shade = shPlain; },
       "  Settings = object", false},
      {"nested object with one value",
       [](TFixtureRoot& r) { r.Settings()->Shade = shShaded; }, "    Shade = shShaded", true},
      {"empty collection", [](TFixtureRoot&) {}, "  Entries = collection", false},
      {"empty string list", [](TFixtureRoot&) {}, "  Lines = strings", false},
      {"no reference", [](TFixtureRoot& r) { r.Buddy = nullptr; }, "  Buddy = @", false},
      {"reference to an owned component",
       [](TFixtureRoot& r) {
         auto* c = CreateComponent<TFixtureChild>(&r);
         c->SetName("Only");
         c->Peer = nullptr;
         r.Buddy = c;
       },
       "  Buddy = @Only", true},
      {"handler that is no published method",
       [](TFixtureRoot& r) { r.OnAction = [](TObject*) {}; }, "  OnAction = ", false},
      {"defined property without data", [](TFixtureRoot& r) { r.Tokens.clear(); },
       "  Tokens = \"\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = MakeComponent<TFixtureRoot>();
    c.set(*root);
    const std::string text = WriteForm(*root, c.storeSecrets);
    EXPECT_EQ(HasLine(text, c.line), c.written) << text;
  }
}

TEST(FormFiles, SecretsWrittenOnRequestReadBack) {
  auto root = MakeComponent<TFixtureRoot>();
  root->Password = "hunter2";
  // With StoreSecrets set, the password is written, and the reader sets it like any other
  // property.
  auto copy = ReadForm<TFixtureRoot>(WriteForm(*root, true));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Password, "hunter2");
}

// Each case writes one value, checks the exact line, reads it back and compares through a getter.
// Floating values are compared by their bit patterns through IntToHex of std::bit_cast, so even
// the last bit has to survive.
TEST(FormFiles, ValuesRoundTripExactly) {
  // Strings use backslash escapes for quotes, backslashes, line breaks, tabs and control bytes,
  // and bytes that are not valid UTF-8 become \xHH while valid UTF-8 is kept as it is. Doubles get
  // the shortest text that reads back to the same value (0.1, and sixteen threes for a third), and
  // infinity and NaN are written as words.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::function<void(TFixtureRoot&)> set;
    const char* line;  // as written
    std::function<std::string(const TFixtureRoot&)> get;
  } const cases[] = {
      {"quote and backslash", [](TFixtureRoot& r) { r.SetCaption("a\"b\\c"); },
       R"(  Caption = "a\"b\\c")", [](const TFixtureRoot& r) { return r.Caption(); }},
      {"line breaks and tab", [](TFixtureRoot& r) { r.SetCaption("1\r\n2\t3"); },
       R"(  Caption = "1\r\n2\t3")", [](const TFixtureRoot& r) { return r.Caption(); }},
      {"control characters and DEL", [](TFixtureRoot& r) { r.SetCaption(std::string("\0\x1F\x7F", 3)); },
       R"(  Caption = "\x00\x1F\x7F")", [](const TFixtureRoot& r) { return r.Caption(); }},
      {"bytes that are not UTF-8", [](TFixtureRoot& r) { r.SetCaption("a\xFF\xC3(b"); },
       R"(  Caption = "a\xFF\xC3(b")", [](const TFixtureRoot& r) { return r.Caption(); }},
      {"UTF-8 kept as it is", [](TFixtureRoot& r) { r.SetCaption("Zoë € 𝄞"); },
       "  Caption = \"Zoë € 𝄞\"", [](const TFixtureRoot& r) { return r.Caption(); }},
      {"quote as a character", [](TFixtureRoot& r) { r.Letter = '"'; }, R"(  Letter = "\"")",
       [](const TFixtureRoot& r) { return std::string(1, r.Letter); }},
      {"smallest 64-bit integer",
       [](TFixtureRoot& r) { r.Big = std::numeric_limits<std::int64_t>::min(); },
       "  Big = -9223372036854775808", [](const TFixtureRoot& r) { return IntToStr(r.Big); }},
      {"a tenth", [](TFixtureRoot& r) { r.Ratio = 0.1; }, "  Ratio = 0.1",
       [](const TFixtureRoot& r) { return IntToHex(std::bit_cast<std::int64_t>(r.Ratio), 16); }},
      {"a third", [](TFixtureRoot& r) { r.Ratio = 1.0 / 3; }, "  Ratio = 0.3333333333333333",
       [](const TFixtureRoot& r) { return IntToHex(std::bit_cast<std::int64_t>(r.Ratio), 16); }},
      {"large", [](TFixtureRoot& r) { r.Ratio = -1e300; }, "  Ratio = -1e+300",
       [](const TFixtureRoot& r) { return IntToHex(std::bit_cast<std::int64_t>(r.Ratio), 16); }},
      {"infinity", [inf](TFixtureRoot& r) { r.Ratio = -inf; }, "  Ratio = -inf",
       [](const TFixtureRoot& r) { return IntToHex(std::bit_cast<std::int64_t>(r.Ratio), 16); }},
      {"not a number", [nan](TFixtureRoot& r) { r.Ratio = nan; }, "  Ratio = nan",
       [](const TFixtureRoot& r) { return std::string(std::isnan(r.Ratio) ? "nan" : "number"); }},
      {"single precision", [](TFixtureRoot& r) { r.Scale = 1.1f; }, "  Scale = 1.1",
       [](const TFixtureRoot& r) { return IntToHex(std::bit_cast<std::int32_t>(r.Scale), 8); }},
      {"every member of a set", [](TFixtureRoot& r) { r.Marks = {fmStar, fmDot, fmRing}; },
       "  Marks = [fmStar, fmDot, fmRing]",
       [](const TFixtureRoot& r) { return std::string(r.Marks.Contains(fmDot) ? "dot" : "-"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = MakeComponent<TFixtureRoot>();
    c.set(*root);
    const std::string text = WriteForm(*root);
    EXPECT_TRUE(HasLine(text, c.line)) << text;
    auto copy = ReadForm<TFixtureRoot>(text);
    ASSERT_NE(copy, nullptr);
    // The getter turns both sides into text; for NaN it reports only whether the value is a NaN,
    // not its bits.
    EXPECT_EQ(c.get(*copy), c.get(*root));
  }
}

TEST(FormFiles, RawTextIsReadAsUTF8AndIndentationIsFree) {
  // A byte-order mark, # comment lines, blank lines, CRLF endings, tab or space indentation and
  // trailing spaces are all accepted. The invalid byte 0xFF in the caption becomes the UTF-8
  // replacement character, and a component line without a name leaves the name empty.
  const std::string text =
      "\xEF\xBB\xBFnephora-form 1\r\n"
      "# a comment\r\n"
      "component TFixtureRoot\r\n"
      "\tCaption = \"caf\xC3\xA9 \xFF\"   \r\n"
      "\r\n"
      "      Count = -4\r\n"
      "end\r\n";
  auto root = ReadForm<TFixtureRoot>(text);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Caption(), "caf\xC3\xA9 \xEF\xBF\xBD");
  EXPECT_EQ(root->Count, -4);
  EXPECT_EQ(root->Name(), "");
}

TEST(FormFiles, BadFormsAreRefusedWithTheirLine) {
  // Every message starts with the line where reading stopped.
  const std::string head = "nephora-form 1\ncomponent TFixtureRoot Main\n";
  std::string deep = head;
  for (int i = 0; i < 101; ++i) deep += "component TFixtureChild\n";
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } const cases[] = {
      {"empty", "", "Form file line 1: the form is empty"},
      {"not a form", "hello\n", "Form file line 1: not a form file"},
      {"later version", "nephora-form 2\n", "Form file line 1: version 2 is newer than this reader (1)"},
      {"unknown class", "nephora-form 1\ncomponent TNoSuchClass\nend\n",
       "Form file line 2: class TNoSuchClass not found"},
      {"not a component", "nephora-form 1\ncomponent TFixtureSettings\nend\n",
       "Form file line 2: TFixtureSettings is not a component class"},
      {"unknown property", head + "  Colour = 3\nend\n",
       "Form file line 3: TFixtureRoot has no property Colour"},
      {"string for an integer", head + "  Count = \"3\"\nend\n",
       "Form file line 3: property Count takes an integer, not \"3\""},
      {"unknown enumeration value", head + "  Shade = shNeon\nend\n",
       "Form file line 3: 'shNeon' is not a valid value for property TFixtureRoot.Shade"},
      {"out of range", head + "  Limit = 4294967296\nend\n",
       "Form file line 3: Value 4294967296 is out of range for property TFixtureRoot.Limit"},
      {"no closing quote", head + "  Caption = \"open\nend\n",
       "Form file line 3: the string has no closing quote"},
      {"unknown escape", head + "  Caption = \"\\q\"\nend\n", "Form file line 3: unknown escape \\q"},
      {"read-only property", head + "  Version = \"2\"\nend\n",
       "Form file line 3: property Version is read-only"},
      {"no such component", head + "  Buddy = @Nobody\nend\n",
       "Form file line 3: no component @Nobody"},
      {"outside reference without resolver", head + "  Buddy = @@Other.Far\nend\n",
       "Form file line 3: no component @@Other.Far"},
      {"reference to another class", head + "  component TFixtureRoot Inner\n  end\n  Buddy = @Inner\nend\n",
       "Form file line 5: An object of class TFixtureRoot cannot be assigned to a property of type "
       "TFixtureChild"},
      {"unknown method", head + "  OnAction = Vanish\nend\n",
       "Form file line 3: TFixtureRoot publishes no method Vanish"},
      {"object for a text", head + "  Caption = object\n  end\nend\n",
       "Form file line 3: expected a quoted string"},
      {"text for an object", head + "  Settings = \"x\"\nend\n",
       "Form file line 3: property Settings takes an object, not \"x\""},
      {"one component twice", head + "  component TFixtureChild A\n  end\n  component TFixtureChild A\n  end\nend\n",
       "Form file line 5: component A appears twice"},
      {"bytes for a value", head + "  Tokens = bytes\n  00\n  end\nend\n",
       "Form file line 3: property Tokens takes a value, not bytes"},
      {"value for bytes", head + "  Blob = \"00\"\nend\n", "Form file line 3: property Blob takes bytes"},
      {"bad hexadecimal", head + "  Blob = bytes\n    0G\n  end\nend\n",
       "Form file line 4: expected hexadecimal bytes or \"end\""},
      {"missing end", head + "  Count = 1\n", "Form file line 3: the form ends before its last \"end\""},
      {"text after the form", head + "end\nend\n", "Form file line 4: text after the end of the form"},
      {"too deep", deep, "Form file line 103: the form nests too deeply"},
  };
  // Exception is caught as the common base, so each case is judged by its message alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadForm<TFixtureRoot>(c.text);
      ADD_FAILURE() << "read without an error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(FormFiles, ASetterErrorKeepsItsClass) {
  // The reader adds the line to a setter's error message, as the shNeon case above shows, but the
  // error keeps its class EPropertyConvertError.
  TStringStream in("nephora-form 1\ncomponent TFixtureRoot\n  Shade = shNeon\nend\n");
  TReader reader(in);
  EXPECT_THROW(reader.ReadRootComponent(), EPropertyConvertError);
}

TEST(FormFiles, AFailedReadIntoAComponentFreesWhatItMadeAndClearsTheFlags) {
  auto root = MakeComponent<TFixtureRoot>();
  // Count is set before the child fails on its unresolved Peer.
  TStringStream in(
      "nephora-form 1\ncomponent TFixtureRoot Main\n  Count = 7\n"
      "  component TFixtureChild Made\n    Peer = @Missing\n  end\nend\n");
  TReader reader(in);
  EXPECT_THROW(reader.ReadRootComponent(*root), EReadError);
  // The child made during the failed read is freed, values already set stay, and the loading flags
  // are cleared.
  EXPECT_EQ(root->ComponentCount(), 0);
  EXPECT_EQ(root->Count, 7);  // what was set stays
  EXPECT_TRUE(root->ComponentState().Empty());
}

// Reading into an existing root reuses owned components whose names match, ignoring case. They are
// renamed to the form's spelling, and only the missing components are made.
TEST(FormFiles, ReadingIntoAFormUsesTheComponentsItMadeItself) {
  FixtureLoadedOrder().clear();
  auto source = FixtureForm();
  const std::string text = WriteForm(*source);
  auto target = MakeComponent<TFixtureRoot>();
  auto* own = CreateComponent<TFixtureChild>(target.get());
  own->SetName("first");  // found without regard to case
  TStringStream in(text);
  TReader reader(in);
  reader.ReadRootComponent(*target);
  ASSERT_EQ(target->ComponentCount(), 2);
  EXPECT_EQ(target->Child(0), own);
  EXPECT_EQ(own->Name(), "First");
  EXPECT_EQ(own->Peer, target->Child(1));
  EXPECT_EQ(FixtureLoadedOrder(), (std::vector<std::string>{"Main", "First", "Second"}));

  // A form whose root class differs from the target's class is refused.
  TStringStream wrong("nephora-form 1\ncomponent TFixtureChild\nend\n");
  TReader other(wrong);
  EXPECT_THROW(other.ReadRootComponent(*target), EReadError);
}

// A form may give the root any class of component first: the fixture looks at its first
// child only when that is one of its own.
TEST(FormFiles, AFirstComponentOfAnotherClassIsNoChild) {
  auto root = ReadForm<TFixtureRoot>(
      "nephora-form 1\ncomponent TFixtureRoot Main\n  component TComponent Plain\n  end\nend\n");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->ComponentCount(), 1);
  EXPECT_EQ(root->Child(0), nullptr);
  // Empty caption, no references, no tokens, no blob and no entries: the snapshot of a form that
  // set nothing.
  EXPECT_EQ(root->LoadedSaw, "|nil|nil||0|0");
}

TEST(FormFiles, SubcomponentsAreStoredInTheirPropertyAndPicturesKeepTheirBytes) {
  auto holder = MakeComponent<TFixtureHolder>();
  holder->Inner()->Note = "inside";
  const std::string png = test::PictureFixture("sample.png");
  TStringStream pngStream(png);
  holder->Picture()->LoadFromStream(pngStream);
  // The inner child goes inside "Inner = object" rather than into a component block, and the
  // picture's data is written as bytes.
  const std::string text = WriteForm(*holder);
  EXPECT_TRUE(HasLine(text, "  Inner = object")) << text;
  EXPECT_TRUE(HasLine(text, "    Note = \"inside\"")) << text;
  EXPECT_EQ(text.find("component TFixtureChild"), std::string::npos) << text;
  EXPECT_TRUE(HasLine(text, "  Picture = object")) << text;
  EXPECT_TRUE(HasLine(text, "    Data = bytes")) << text;

  FixtureLoadedOrder().clear();
  auto copy = ReadForm<TFixtureHolder>(text);
  ASSERT_NE(copy, nullptr);
  // Reading fills the holder's own inner child, so the holder still owns one component, and only
  // that unnamed child adds to the loaded order. The picture comes back as a TPngImage with the
  // same bytes.
  EXPECT_EQ(copy->ComponentCount(), 1);
  EXPECT_EQ(copy->Inner()->Note, "inside");
  EXPECT_EQ(FixtureLoadedOrder(), (std::vector<std::string>{""}));  // the inner one's Loaded
  ASSERT_NE(copy->Picture()->Graphic(), nullptr);
  EXPECT_EQ(copy->Picture()->Graphic()->ClassName(), "TPngImage");
  EXPECT_EQ(copy->Picture()->Graphic()->Bytes(), png);
}

TEST(FormFiles, ReferencesOutsideTheFormGoThroughTheResolver) {
  auto other = MakeComponent<TFixtureRoot>();
  other->SetName("Other");
  auto* far = CreateComponent<TFixtureChild>(other.get());
  far->SetName("Far");
  auto root = MakeComponent<TFixtureRoot>();
  root->Buddy = far;
  const std::string text = WriteForm(*root);
  // A reference to a component outside the form is written as @@ followed by its owner's name and
  // its own name.
  EXPECT_TRUE(HasLine(text, "  Buddy = @@Other.Far")) << text;

  TStringStream in(text);
  TReader reader(in);
  std::string asked;
  // The reader passes that path without the @@ to OnFindComponent and uses the component it
  // answers.
  reader.OnFindComponent = [&](const std::string& Path) -> TComponent* {
    asked = Path;
    return far;
  };
  std::unique_ptr<TComponent> copy = reader.ReadRootComponent();
  EXPECT_EQ(asked, "Other.Far");
  EXPECT_EQ(static_cast<TFixtureRoot*>(copy.get())->Buddy, far);
  root->Buddy = nullptr;
}

TEST(FormFiles, WhatCannotBeWrittenIsRefused) {
  class TUnregisteredFixture : public TFixtureRoot {
   public:
    using TFixtureRoot::TFixtureRoot;
    std::string ClassName() const override { return "TUnregisteredFixture"; }
  };
  auto unregistered = MakeComponent<TUnregisteredFixture>();
  TMemoryStream out;
  // A class missing from the registry cannot be written, and TWriter raises EWriteError.
  EXPECT_THROW(TWriter(out).WriteRootComponent(*unregistered), EWriteError);

  auto root = MakeComponent<TFixtureRoot>();
  auto* nameless = CreateComponent<TFixtureChild>(root.get());
  root->Buddy = nameless;
  try {
    // A reference to a component without a name cannot be written either, and the message names
    // the property and the referenced class.
    TWriter(out).WriteRootComponent(*root);
    ADD_FAILURE() << "written";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Cannot write TFixtureRoot.Buddy: it refers to a TFixtureChild without a name");
  }
}

}  // namespace
}  // namespace nephora
