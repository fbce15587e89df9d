// The form-file reader (TReader).

#include <algorithm>
#include <charconv>
#include <exception>
#include <unordered_set>
#include <vector>

#include "platform/markup/FormFiles.h"
#include "platform/markup/FormFiles_p.h"
#include "platform/objects/Streams.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"

namespace nephora {

namespace {

// Every message FailAt builds starts with this text, and AtLine looks for it so that a message
// gets a line number at most once, even when a FailAt runs inside an AtLine.
constexpr std::string_view kLinePrefix = "Form file line ";

// One significant line of the form: No counts every physical line from 1, skipped blank and "#"
// lines included; Text is a view into TImpl::Text, so it is only valid while that string lives
// unchanged.
struct TFormLine {
  int No = 0;
  std::string_view Text;  // without indentation and trailing blanks
};

/// A reference to resolve once the whole form is read.
struct TFormFixup {
  // Instance and Prop name the object property to set; Path is the dotted name after "@" or "@@";
  // Outside marks "@@", which is resolved through OnFindComponent; Line is used for messages.
  TObject* Instance = nullptr;
  const TPropInfo* Prop = nullptr;
  std::string Path;
  bool Outside = false;
  int Line = 0;
};

[[noreturn]] void FailAt(int Line, const std::string& What) {
  throw EReadError(std::string(kLinePrefix) + std::to_string(Line) + ": " + What);
}

/// Runs Step; an exception it raises gets the line in front of its message, keeping its class.
template <class F>
decltype(auto) AtLine(int Line, F&& Step) {
  // Only Exception-derived errors get the prefix; "throw;" rethrows the same object, so a caller
  // can still catch the specific class, and any other exception passes through unchanged.
  try {
    return Step();
  } catch (Exception& e) {
    if (!e.Message().starts_with(kLinePrefix))
      e.SetMessage(std::string(kLinePrefix) + std::to_string(Line) + ": " + e.Message());
    throw;
  }
}

// Splits at each dot and requires every part to be an identifier, so "", "a.", ".a" and "a..b" all
// fail because one part is empty; "Panel1.Button2" passes.
bool IsFormPath(std::string_view Path) {
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = Path.find('.', start);
    const std::string_view part =
        Path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!internal::IsFormIdent(part)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Value must be a whole literal: an opening quote, then a closing quote as its last character.
// Unescaped bytes are collected in raw and passed through SanitizeUTF8 before each escape and at
// the end. Bytes made by escapes are appended directly, so \x can give any byte value.
std::string ParseFormString(std::string_view Value, int Line) {
  if (Value.empty() || Value.front() != '"') FailAt(Line, "expected a quoted string");
  std::string out;
  std::string raw;  // unescaped bytes, taken as UTF-8
  std::size_t i = 1;
  while (true) {
    if (i >= Value.size()) FailAt(Line, "the string has no closing quote");
    const auto c = static_cast<unsigned char>(Value[i]);
    if (c == '"') break;
    // A raw control byte or DEL is rejected; QuoteFormString always escapes these, so only
    // hand-edited text can hold them.
    if (c < 0x20 || c == 0x7F) FailAt(Line, "a control character in a string must be escaped");
    if (c != '\\') {
      raw += static_cast<char>(c);
      ++i;
      continue;
    }
    // Raw is flushed before the escape, so sanitizing covers only the literal bytes and never the
    // byte an escape produces.
    out += SanitizeUTF8(raw);
    raw.clear();
    // A backslash as the last character leaves no room for an escape letter or a closing quote.
    if (i + 1 >= Value.size()) FailAt(Line, "the string has no closing quote");
    const char e = Value[i + 1];
    i += 2;
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        const int hi = i < Value.size() ? HexDigitValue(static_cast<unsigned char>(Value[i])) : -1;
        const int lo =
            i + 1 < Value.size() ? HexDigitValue(static_cast<unsigned char>(Value[i + 1])) : -1;
        if (hi < 0 || lo < 0) FailAt(Line, "\\x takes two hexadecimal digits");
        // For example, \x7F gives 7 * 16 + 15 = 127.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        FailAt(Line, std::string("unknown escape \\") + e);
    }
  }
  out += SanitizeUTF8(raw);
  // Here i is at the closing quote, which must be the last character: "\"ab\" x" fails.
  if (i + 1 != Value.size()) FailAt(Line, "text after the closing quote");
  return out;
}

// The whole text must parse, with no sign "+" and no blanks, since from_chars rejects both. A
// signed parse is tried first; for an unsigned type, text beyond the int64 range is parsed as
// uint64 and its bits are stored, so "18446744073709551615" gives Out == -1.
bool ParseFormInt(std::string_view Value, bool Unsigned, std::int64_t& Out) {
  const char* end = Value.data() + Value.size();
  auto r = std::from_chars(Value.data(), end, Out);
  if (r.ec == std::errc() && r.ptr == end) return true;
  if (!Unsigned) return false;
  std::uint64_t u = 0;
  r = std::from_chars(Value.data(), end, u);
  if (r.ec != std::errc() || r.ptr != end) return false;
  Out = static_cast<std::int64_t>(u);
  return true;
}

// from_chars also takes "inf" and "nan", which is how the writer's FormFloatText spells those
// values.
bool ParseFormFloat(std::string_view Value, double& Out) {
  const char* end = Value.data() + Value.size();
  const auto r = std::from_chars(Value.data(), end, Out);
  return !Value.empty() && r.ec == std::errc() && r.ptr == end;
}

}  // namespace

// The state of one read. Text owns the bytes that every TFormLine and DefinedValue view points
// into, and Pos is the index of the next unread line in Lines.
struct TReader::TImpl {
  explicit TImpl(TStream& AStream) : Stream(AStream) {}

  TStream& Stream;
  bool Used = false;
  std::string Text;
  std::vector<TFormLine> Lines;
  std::size_t Pos = 0;
  // This order decides the order of the Loaded calls in Finish, and it is the set of components
  // whose flags ClearFlags resets.
  std::vector<TComponent*> Loaded;   // every component read, in reading order
  std::unordered_set<const TComponent*> LoadedSet;  // the same, to find one quickly
  // Holds only children made by CreateComponent, not a root made by ReadRootComponent; FreeCreated
  // frees them when reading into a given root fails.
  std::vector<TComponent*> Created;  // the components this reader made, in making order
  std::vector<TFormFixup> Fixups;
  // The defined property being read.
  bool InDefined = false;
  // Found is set by the DefineProperty or DefineBinaryProperty call whose name matches. Reads
  // counts TakeDefinedValue calls, and a text value must be read exactly once.
  bool Found = false;
  bool IsBytes = false;
  int Reads = 0;
  int DefinedLine = 0;
  std::string DefinedName;
  std::string_view DefinedValue;
  // The decoded content of a "bytes" block; it is filled before DefineIn runs.
  std::string DefinedBytes;
};

// The reading walk; a class of its own so that it reaches TFiler's protected hook.
class TFormReaderWalk {
 public:
  TFormReaderWalk(TReader& R, TReader::TImpl& F) : FR(R), FF(F) {}

  struct THead {
    std::string Class;
    std::string Name;
    int Line = 0;
  };

  /// Splits the text into lines and checks the first one; gives the root's head line.
  THead Begin() {
    // Strips a UTF-8 byte order mark, splits the text at '\n', trims blanks, tabs and a trailing
    // '\r', and drops empty lines and lines starting with '#'. Numbering counts every physical
    // line, so messages point into the file as written.
    if (FF.Used) throw EReadError("A reader reads one form");
    FF.Used = true;
    FF.Text = ReadAll(FF.Stream);
    std::string_view text = FF.Text;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int no = 0;
    while (!text.empty()) {
      ++no;
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
      if (line.empty() || line.front() == '#') continue;
      FF.Lines.push_back({no, line});
    }
    // A file with only blanks and "#" lines has no significant line, so Next could not report a
    // line of its own.
    if (FF.Lines.empty()) throw EReadError("Form file line 1: the form is empty");
    const TFormLine first = Next();
    const std::string_view magic = internal::kFormFileMagic;
    std::int64_t version = 0;
    // The first line must be the magic word, exactly one space, then an integer of at least 1 with
    // nothing after it; a version above kFormFileVersion is refused by the next check.
    if (!first.Text.starts_with(magic) || first.Text.size() <= magic.size() ||
        first.Text[magic.size()] != ' ' ||
        !ParseFormInt(first.Text.substr(magic.size() + 1), false, version) || version < 1)
      FailAt(first.No, "not a form file");
    if (version > internal::kFormFileVersion)
      FailAt(first.No, "version " + std::to_string(version) + " is newer than this reader (" +
                           std::to_string(internal::kFormFileVersion) + ")");
    // The next significant line must be the root's "component" head.
    return Head(Next());
  }

  // The class is looked up by the name in the head, which may be a dotted qualified name, and it
  // must derive from TComponent.
  const TClass* ComponentClass(const THead& H) {
    const TClass* cls = GetClass(H.Class);
    if (cls == nullptr) FailAt(H.Line, "class " + H.Class + " not found");
    if (!cls->InheritsFrom(ClassOfType(typeid(TComponent))))
      FailAt(H.Line, H.Class + " is not a component class");
    return cls;
  }

  void Component(TComponent& C, const THead& H, int Depth) {
    // The root is read at depth 0 and each child one deeper, so the 101st nested level fails.
    if (Depth > internal::kMaxFormDepth) FailAt(H.Line, "the form nests too deeply");
    // The rename runs inside AtLine so that an error from SetName carries the head's line. It is
    // skipped when the name already matches or the head has none.
    if (!H.Name.empty() && C.Name() != H.Name) AtLine(H.Line, [&] { C.SetName(H.Name); });
    FF.Loaded.push_back(&C);
    FF.LoadedSet.insert(&C);
    // The reading flag is cleared in Finish on success; on failure ClearFlags clears both flags.
    C.SetLoading(true);
    C.SetReading(true);
    while (true) {
      const TFormLine line = Next();
      // Lines are already trimmed, so "end" must be the whole line.
      if (line.Text == "end") return;
      if (line.Text.starts_with("component ")) {
        Child(C, Head(line), Depth + 1);
      } else {
        Property(C, line, Depth);
      }
    }
  }

  /// Resolves the references, then runs Loaded; gives the first exception of a Loaded.
  std::exception_ptr Finish() {
    // References are resolved only after the whole form is read, so a property may name a
    // component that appears later in the file. Reading is then switched off for every component,
    // and Loaded runs for each one in reading order. A failing Loaded does not stop the rest: only
    // the first exception is returned, and later ones are dropped.
    if (FF.Pos < FF.Lines.size())
      FailAt(FF.Lines[FF.Pos].No, "text after the end of the form");
    for (const TFormFixup& f : FF.Fixups) {
      // Inside("") returns the root, so a bare "@" refers to the root, which is how the writer
      // spells it.
      TComponent* target = f.Outside ? Outside(f.Path) : Inside(f.Path);
      if (target == nullptr)
        FailAt(f.Line, std::string("no component ") + (f.Outside ? "@@" : "@") + f.Path);
      AtLine(f.Line, [&] { SetObjectProp(f.Instance, f.Prop, target); });
    }
    for (TComponent* c : FF.Loaded) c->SetReading(false);
    std::exception_ptr first;
    for (TComponent* c : FF.Loaded) {
      try {
        c->Loaded();
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    return first;
  }

  /// The value of the defined property being read, taken once.
  static std::string_view TakeDefinedValue(TReader::TImpl& F, const char* What) {
    if (!F.InDefined || !F.Found || F.IsBytes)
      throw EReadError(std::string(What) + " reads the value of a defined property");
    if (++F.Reads > 1) FailAt(F.DefinedLine, "property " + F.DefinedName + " holds one value");
    return F.DefinedValue;
  }

  /// After a failure: no component stays marked as loading.
  void ClearFlags() {
    for (TComponent* c : FF.Loaded) {
      c->SetLoading(false);
      c->SetReading(false);
    }
  }

  /// After a failure reading into a given root: frees what the reader made, newest first.
  void FreeCreated() {
    for (auto it = FF.Created.rbegin(); it != FF.Created.rend(); ++it) delete *it;
    FF.Created.clear();
  }

  // A name that is not a published property is offered to the object's DefineProperties through
  // FR.DefineIn, which calls back DefineProperty or DefineBinaryProperty. A "bytes" value takes
  // its hex lines here, before any handler is found. An object that is not a TPersistent never
  // sets Found, so it fails as having no such property.
  void Defined(TObject& Obj, const std::string& Name, std::string_view Value, int Line) {
    auto* persistent = dynamic_cast<TPersistent*>(&Obj);
    FF.IsBytes = Value == "bytes";
    FF.DefinedBytes = FF.IsBytes ? Bytes() : std::string();
    FF.DefinedName = Name;
    FF.DefinedValue = Value;
    FF.DefinedLine = Line;
    FF.Found = false;
    FF.Reads = 0;
    FF.InDefined = true;
    // This guard clears InDefined even when DefineIn throws, so a later Read call outside a
    // defined property is refused.
    struct TReset {
      bool& Flag;
      ~TReset() { Flag = false; }
    } reset{FF.InDefined};
    if (persistent != nullptr) FR.DefineIn(*persistent);
    if (!FF.Found) FailAt(Line, Obj.ClassName() + " has no property " + Name);
    // A binary value is handed over as a stream, so only a text value is checked for exactly one
    // read.
    if (!FF.IsBytes && FF.Reads != 1) FailAt(Line, "the value of " + Name + " was not read");
  }

 private:
  TFormLine Next() {
    // Running out of lines before an "end" is reported at the last significant line.
    if (FF.Pos >= FF.Lines.size())
      FailAt(FF.Lines.empty() ? 1 : FF.Lines.back().No, "the form ends before its last \"end\"");
    return FF.Lines[FF.Pos++];
  }

  // Words are split at single spaces, and the empty words that runs of spaces would make are
  // skipped. "component TButton OK" gives Class "TButton" and Name "OK"; the class may be a dotted
  // name.
  THead Head(const TFormLine& L) {
    THead h;
    h.Line = L.No;
    std::vector<std::string_view> words;
    std::string_view rest = L.Text;
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      if (blank != 0) words.push_back(rest.substr(0, blank));
      rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
    }
    if (words.size() < 2 || words.size() > 3 || words[0] != "component" || !IsFormPath(words[1]) ||
        (words.size() == 3 && !internal::IsFormIdent(words[2])))
      FailAt(L.No, "expected \"component <class> [<name>]\"");
    h.Class = std::string(words[1]);
    if (words.size() == 3) h.Name = std::string(words[2]);
    return h;
  }

  // A named child that the owner already holds is reused, for example one its constructor made; it
  // must not have been read already, and it must be of the head's class or a subclass. Unnamed
  // children are always created, with AOwner as their owner.
  void Child(TComponent& AOwner, const THead& H, int Depth) {
    const TClass* cls = ComponentClass(H);
    TComponent* child = H.Name.empty() ? nullptr : AOwner.FindComponent(H.Name);
    if (child != nullptr) {
      if (FF.LoadedSet.contains(child))
        FailAt(H.Line, "component " + H.Name + " appears twice");
      if (!ClassOf(child)->InheritsFrom(cls))
        FailAt(H.Line, "component " + H.Name + " is a " + child->ClassName() + ", not a " + H.Class);
    } else {
      if (!cls->CanCreate()) FailAt(H.Line, "class " + H.Class + " cannot be created");
      child = AtLine(H.Line, [&] { return cls->CreateComponent(&AOwner); });
      FF.Created.push_back(child);
    }
    Component(*child, H, Depth);
  }

  void Property(TObject& Obj, const TFormLine& L, int Depth) {
    const std::size_t eq = L.Text.find('=');
    // Without '=', name stays empty and fails the identifier check. "Caption = \"OK\"" gives name
    // "Caption" and value "\"OK\"".
    const std::string name = eq == std::string_view::npos ? std::string() : Trim(L.Text.substr(0, eq));
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view() : L.Text.substr(eq + 1);
    // The std::min guards against npos when the value is all spaces, which leaves it empty so that
    // it fails below.
    const std::string_view trimmed = value.substr(std::min(value.find_first_not_of(' '), value.size()));
    if (!internal::IsFormIdent(name) || trimmed.empty())
      FailAt(L.No, "expected \"<property> = <value>\"");
    const TPropInfo* p = ClassOf(&Obj)->FindProperty(name);
    if (p == nullptr) {
      Defined(Obj, name, trimmed, L.No);
      return;
    }
    Apply(Obj, p, trimmed, L.No, Depth);
  }

  void Apply(TObject& Obj, const TPropInfo* P, std::string_view Value, int Line, int Depth) {
    // Object properties are handled before the read-only check because reading into the object a
    // read-only property holds is allowed; ObjectValue refuses only read-only references.
    const TTypeKind kind = AtLine(Line, [&] { return P->Kind(); });
    if (kind == tkClass) {
      ObjectValue(Obj, P, Value, Line, Depth);
      return;
    }
    if (P->IsReadOnly()) FailAt(Line, "property " + P->Name() + " is read-only");
    const std::string text(Value);
    switch (kind) {
      case tkUString: {
        const std::string s = ParseFormString(Value, Line);
        AtLine(Line, [&] { SetStrProp(&Obj, P, s); });
        return;
      }
      case tkChar: {
        const std::string s = ParseFormString(Value, Line);
        // The check counts bytes after unescaping, so a character that takes more than one UTF-8
        // byte is refused.
        if (s.size() != 1) FailAt(Line, "property " + P->Name() + " takes one character");
        AtLine(Line, [&] { SetOrdProp(&Obj, P, static_cast<unsigned char>(s[0])); });
        return;
      }
      case tkInteger:
      case tkInt64: {
        std::int64_t v = 0;
        // Only otUQWord properties take values above the int64 range, as the bit pattern described
        // at ParseFormInt.
        if (!ParseFormInt(Value, P->PropType()->OrdType == otUQWord, v))
          FailAt(Line, "property " + P->Name() + " takes an integer, not " + text);
        AtLine(Line, [&] { SetOrdProp(&Obj, P, v); });
        return;
      }
      case tkEnumeration:
        if (!internal::IsFormIdent(Value))
          FailAt(Line, "property " + P->Name() + " takes a name, not " + text);
        AtLine(Line, [&] { SetEnumProp(&Obj, P, Value); });
        return;
      case tkSet:
        // Only the brackets are checked here; the names inside are parsed by SetSetProp, and the
        // writer puts them as "[a, b]".
        if (Value.size() < 2 || Value.front() != '[' || Value.back() != ']')
          FailAt(Line, "property " + P->Name() + " takes a set in brackets, not " + text);
        AtLine(Line, [&] { SetSetProp(&Obj, P, Value); });
        return;
      case tkFloat: {
        double v = 0;
        if (!ParseFormFloat(Value, v))
          FailAt(Line, "property " + P->Name() + " takes a number, not " + text);
        AtLine(Line, [&] { SetFloatProp(&Obj, P, v); });
        return;
      }
      case tkMethod: {
        if (!internal::IsFormIdent(Value))
          FailAt(Line, "property " + P->Name() + " takes a method name, not " + text);
        // Handler names are looked up among the root's published methods, so a handler on any
        // other object cannot be read.
        const TMethod handler = MethodAddress(FR.Root(), Value);
        if (!handler.Assigned())
          FailAt(Line, FR.Root()->ClassName() + " publishes no method " + text);
        AtLine(Line, [&] { SetMethodProp(&Obj, P, handler); });
        return;
      }
      default:
        FailAt(Line, "property " + P->Name() + " cannot be read from a form file");
    }
  }

  void ObjectValue(TObject& Obj, const TPropInfo* P, std::string_view Value, int Line, int Depth) {
    // "@path" and "@@path" become fixups resolved in Finish. A bare "@" is allowed and means the
    // root, while a bare "@@" fails because IsFormPath("") is false.
    if (Value.starts_with('@')) {
      const bool outside = Value.starts_with("@@");
      const std::string_view path = Value.substr(outside ? 2 : 1);
      if (!(path.empty() && !outside) && !IsFormPath(path))
        FailAt(Line, "not a component reference: " + std::string(Value));
      if (P->IsReadOnly()) FailAt(Line, "property " + P->Name() + " is read-only");
      FF.Fixups.push_back({&Obj, P, std::string(path), outside, Line});
      return;
    }
    if (Value != "object" && Value != "collection" && Value != "strings")
      FailAt(Line, "property " + P->Name() + " takes an object, not " + std::string(Value));
    if (Depth + 1 > internal::kMaxFormDepth) FailAt(Line, "the form nests too deeply");
    // The reader never creates the target object: the property must already hold one.
    TObject* target = AtLine(Line, [&] { return GetObjectProp(&Obj, P); });
    if (target == nullptr) FailAt(Line, "property " + P->Name() + " holds no object to read into");
    if (Value == "collection") {
      auto* collection = dynamic_cast<TCollection*>(target);
      if (collection == nullptr) FailAt(Line, "property " + P->Name() + " is not a collection");
      Collection(*collection, Depth + 1);
    } else if (Value == "strings") {
      auto* strings = dynamic_cast<TStrings*>(target);
      if (strings == nullptr) FailAt(Line, "property " + P->Name() + " is not a string list");
      Strings(*strings);
    } else {
      auto* component = dynamic_cast<TComponent*>(target);
      if (component != nullptr) {
        // A component held by the property is read as a block only when it is a subcomponent owned
        // by Obj; any other component must be written as a reference. A subcomponent joins Loaded,
        // so it also gets the flags and a Loaded call.
        if (!component->IsSubComponent() || component->Owner() != dynamic_cast<TComponent*>(&Obj))
          FailAt(Line, "property " + P->Name() + " refers to a component: it takes @name");
        if (FF.LoadedSet.contains(component))
          FailAt(Line, "property " + P->Name() + " appears twice");
        FF.Loaded.push_back(component);
        FF.LoadedSet.insert(component);
        component->SetLoading(true);
        component->SetReading(true);
      }
      Block(*target, Depth + 1);
    }
  }

  void Block(TObject& Obj, int Depth) {
    while (true) {
      const TFormLine line = Next();
      if (line.Text == "end") return;
      Property(Obj, line, Depth);
    }
  }

  void Collection(TCollection& Target, int Depth) {
    internal::TUpdateScope<TCollection> scope(Target);
    // Clearing first makes the form replace the existing items, not add to them. The update scope
    // is held until the whole block is read.
    Target.Clear();
    while (true) {
      const TFormLine line = Next();
      if (line.Text == "end") return;
      if (line.Text != "item") FailAt(line.No, "expected \"item\" or \"end\"");
      if (Depth + 1 > internal::kMaxFormDepth) FailAt(line.No, "the form nests too deeply");
      // Each "item" line adds one item through Add and reads its properties up to the matching
      // "end".
      TCollectionItem* item = AtLine(line.No, [&] { return Target.Add(); });
      Block(*item, Depth + 1);
    }
  }

  void Strings(TStrings& Target) {
    internal::TUpdateScope<TStrings> scope(Target);
    // The list is cleared first, and each following line must be one complete quoted string until
    // "end".
    Target.Clear();
    while (true) {
      const TFormLine line = Next();
      if (line.Text == "end") return;
      const std::string s = ParseFormString(line.Text, line.No);
      AtLine(line.No, [&] { Target.Add(s); });
    }
  }

  // Each line must hold an even count of hex digits, of any length: "0aFF" gives the bytes 0x0A
  // and 0xFF. An "end" straight away gives an empty string.
  std::string Bytes() {
    std::string out;
    while (true) {
      const TFormLine line = Next();
      if (line.Text == "end") return out;
      if (line.Text.size() % 2 != 0) FailAt(line.No, "expected hexadecimal bytes or \"end\"");
      for (std::size_t i = 0; i < line.Text.size(); i += 2) {
        const int hi = HexDigitValue(static_cast<unsigned char>(line.Text[i]));
        const int lo = HexDigitValue(static_cast<unsigned char>(line.Text[i + 1]));
        if (hi < 0 || lo < 0) FailAt(line.No, "expected hexadecimal bytes or \"end\"");
        out += static_cast<char>(hi * 16 + lo);
      }
    }
  }

  // Looks up each dotted part with FindComponent, starting at the root, and stops with null at the
  // first miss: "Panel1.Button2" goes from the root to Panel1 and then to Button2.
  TComponent* Inside(const std::string& Path) const {
    TComponent* c = FR.Root();
    std::size_t start = 0;
    while (c != nullptr && start < Path.size()) {
      std::size_t dot = Path.find('.', start);
      if (dot == std::string::npos) dot = Path.size();
      c = c->FindComponent(std::string_view(Path).substr(start, dot - start));
      start = dot + 1;
    }
    return c;
  }

  TComponent* Outside(const std::string& Path) const {
    // Without a handler, every "@@" reference fails in Finish.
    return FR.OnFindComponent ? FR.OnFindComponent(Path) : nullptr;
  }

  TReader& FR;
  TReader::TImpl& FF;
};

TReader::TReader(TStream& Stream) : F(std::make_unique<TImpl>(Stream)) {}

TReader::~TReader() = default;

void TReader::DefineIn(TPersistent& Instance) {
  // DefinePropertiesOf leads to this reader's DefineProperty and DefineBinaryProperty being called
  // once for each defined name.
  DefinePropertiesOf(Instance, *this);
}

std::unique_ptr<TComponent> TReader::ReadRootComponent() {
  TFormReaderWalk walk(*this, *F);
  const TFormReaderWalk::THead head = walk.Begin();
  const TClass* cls = walk.ComponentClass(head);
  // ComponentClass already checked that cls derives from TComponent, which the static_cast below
  // relies on.
  if (!cls->CanCreate()) FailAt(head.Line, "class " + head.Class + " cannot be created");
  std::unique_ptr<TObject> made = AtLine(head.Line, [&] { return cls->Create(); });
  std::unique_ptr<TComponent> root(static_cast<TComponent*>(made.release()));
  FRoot = root.get();
  std::exception_ptr loadedError;
  try {
    walk.Component(*root, head, 0);
    loadedError = walk.Finish();
  } catch (...) {
    walk.ClearFlags();
    FRoot = nullptr;
    throw;  // the root, and with it every component it owns, is freed
  }
  // A failing Loaded also drops the fully read root: returning by rethrow destroys the unique_ptr.
  if (loadedError) {
    FRoot = nullptr;
    std::rethrow_exception(loadedError);
  }
  return root;
}

void TReader::ReadRootComponent(TComponent& Root) {
  TFormReaderWalk walk(*this, *F);
  const TFormReaderWalk::THead head = walk.Begin();
  const TClass* cls = walk.ComponentClass(head);
  // The given root must be of the form's class or a subclass of it.
  if (!ClassOf(&Root)->InheritsFrom(cls))
    FailAt(head.Line, "the form holds a " + head.Class + ", not a " + Root.ClassName());
  FRoot = &Root;
  std::exception_ptr loadedError;
  try {
    walk.Component(Root, head, 0);
    loadedError = walk.Finish();
  } catch (...) {
    // Components the root already had are kept, with whatever properties had been read; only
    // components this reader created are freed.
    walk.ClearFlags();
    walk.FreeCreated();
    throw;
  }
  if (loadedError) std::rethrow_exception(loadedError);
}

void TReader::DefineProperty(std::string_view Name, const TReaderProc& ReadData,
                             const TWriterProc& /*WriteData*/, bool /*HasData*/) {
  // Every defined name of the object calls this. Only the first one matching the name being read
  // (case-insensitively, via SameText) acts; the others return at once.
  if (!F->InDefined || F->Found || !SameText(Name, F->DefinedName)) return;
  F->Found = true;
  if (F->IsBytes) FailAt(F->DefinedLine, "property " + F->DefinedName + " takes a value, not bytes");
  if (!ReadData) FailAt(F->DefinedLine, "property " + F->DefinedName + " cannot be read");
  AtLine(F->DefinedLine, [&] { ReadData(*this); });
}

void TReader::DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData,
                                   const TStreamProc& /*WriteData*/, bool /*HasData*/) {
  if (!F->InDefined || F->Found || !SameText(Name, F->DefinedName)) return;
  F->Found = true;
  if (!F->IsBytes) FailAt(F->DefinedLine, "property " + F->DefinedName + " takes bytes");
  if (!ReadData) FailAt(F->DefinedLine, "property " + F->DefinedName + " cannot be read");
  // The decoded bytes are copied into a memory stream and rewound, so ReadData reads them from the
  // start.
  TMemoryStream data;
  data.WriteBuffer(F->DefinedBytes.data(), static_cast<std::int64_t>(F->DefinedBytes.size()));
  data.SetPosition(0);
  AtLine(F->DefinedLine, [&] { ReadData(data); });
}


std::string TReader::ReadString() {
  // ReadString, ReadInteger, ReadBoolean, ReadFloat and ReadIdent may only run inside a ReadData
  // callback, and at most once each time.
  return ParseFormString(TFormReaderWalk::TakeDefinedValue(*F, "ReadString"), F->DefinedLine);
}

std::int64_t TReader::ReadInteger() {
  const std::string_view v = TFormReaderWalk::TakeDefinedValue(*F, "ReadInteger");
  std::int64_t out = 0;
  // Unlike a published property, a defined integer is always parsed as signed.
  if (!ParseFormInt(v, false, out))
    FailAt(F->DefinedLine, "property " + F->DefinedName + " takes an integer");
  return out;
}

bool TReader::ReadBoolean() {
  const std::string_view v = TFormReaderWalk::TakeDefinedValue(*F, "ReadBoolean");
  // Either case is accepted; the writer writes "True" and "False".
  if (SameText(v, "True")) return true;
  if (SameText(v, "False")) return false;
  FailAt(F->DefinedLine, "property " + F->DefinedName + " takes True or False");
}

double TReader::ReadFloat() {
  const std::string_view v = TFormReaderWalk::TakeDefinedValue(*F, "ReadFloat");
  double out = 0;
  if (!ParseFormFloat(v, out))
    FailAt(F->DefinedLine, "property " + F->DefinedName + " takes a number");
  return out;
}

std::string TReader::ReadIdent() {
  const std::string_view v = TFormReaderWalk::TakeDefinedValue(*F, "ReadIdent");
  // The value must be an identifier, the same rule WriteIdent applies.
  if (!internal::IsFormIdent(v)) FailAt(F->DefinedLine, "property " + F->DefinedName + " takes a name");
  return std::string(v);
}

}  // namespace nephora
