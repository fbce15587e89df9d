// The form-file writer (TWriter) and the text pieces the reader shares.

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/markup/FormFiles.h"
#include "platform/markup/FormFiles_p.h"
#include "platform/objects/Streams.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"

namespace nephora {

namespace internal {

// A valid multi-byte UTF-8 sequence, as measured by UTF8SequenceLength, is copied unchanged.
// Quote, backslash, newline, carriage return and tab get short escapes. Other control bytes, DEL
// and bytes that start no valid sequence are written as a backslash followed by AppendHexEscape's
// 'x' escape. ParseFormString reverses all of this.
std::string QuoteFormString(std::string_view Text) {
  std::string out;
  out.reserve(Text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < Text.size()) {
    const auto c = static_cast<unsigned char>(Text[i]);
    if (c >= 0x80) {
      const std::size_t n = UTF8SequenceLength(Text, i);
      if (n > 0) {
        out.append(Text.substr(i, n));
        i += n;
        continue;
      }
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // A byte of 0x80 or above reaches this point only when it starts no valid UTF-8 sequence.
        if (c < 0x20 || c == 0x7F || c >= 0x80) {
          out += '\\';
          AppendHexEscape(out, 'x', static_cast<unsigned char>(c));
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

// Only ASCII letters, "_" and digits are accepted, and never a digit first: "_a1" passes, while
// "1a" and "a-b" fail.
bool IsFormIdent(std::string_view Text) noexcept {
  if (Text.empty()) return false;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && (i == 0 || c < '0' || c > '9')) return false;
  }
  return true;
}

std::string FormFloatText(double Value, bool Single) {
  char buf[64];
  // to_chars without a precision gives the shortest text that reads back exactly. Converting to
  // float first keeps single values short: 0.1 stored as a float writes as "0.1", where its double
  // value would write as "0.10000000149011612".
  const auto r = Single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(Value))
                        : std::to_chars(buf, buf + sizeof buf, Value);
  std::string text(buf, r.ptr);
  if (std::isnan(Value)) text = "nan";  // no sign: NaN payloads are not kept
  return text;
}

}  // namespace internal

// Out collects the whole text and is written to the stream only after the walk succeeds, so a
// failed write leaves the stream untouched. Depth is the indentation level, two spaces for each.
struct TWriter::TImpl {
  explicit TImpl(TStream& AStream) : Stream(AStream) {}

  TStream& Stream;
  std::string Out;
  int Depth = 0;
  bool Written = false;
  // The defined property whose WriteData runs, and how many values it wrote.
  std::string DefinedName;
  // Counted by WriteValue while a defined property's WriteData runs.
  int DefinedValues = 0;
  bool InDefined = false;
};

namespace {

/// Sets csWriting on a component for the time it is written.
class TWritingFlag {
 public:
  // The destructor clears the flag even when writing the component throws.
  explicit TWritingFlag(TComponent& C) : FC(C) { FC.SetWriting(true); }
  ~TWritingFlag() { FC.SetWriting(false); }
  TWritingFlag(const TWritingFlag&) = delete;
  TWritingFlag& operator=(const TWritingFlag&) = delete;

 private:
  TComponent& FC;
};

// Characters become one-byte quoted strings, enumerations their names, and sets the names from
// GetSetProp, "a,b", rewritten as "[a, b]". Unsigned 64-bit values print unsigned, so -1 prints as
// 18446744073709551615.
std::string OrdinalText(const TObject& Obj, const TPropInfo* P, std::int64_t Value) {
  const TTypeInfo* t = P->PropType();
  switch (t->Kind) {
    case tkChar:
      return internal::QuoteFormString(std::string(1, static_cast<char>(Value)));
    case tkEnumeration:
      return GetEnumName(t, static_cast<int>(Value));
    case tkSet: {
      std::string names = GetSetProp(&Obj, P, false);
      return "[" + StringReplace(names, ",", ", ", rfReplaceAll) + "]";
    }
    default:
      return t->OrdType == otUQWord ? IntToStr(static_cast<std::uint64_t>(Value))
                                    : IntToStr(Value);
  }
}

/// The name of a component as a reference from Root's form; raises for one without a name.
std::string ReferenceText(const TComponent* Root, const TComponent* Target,
                          const std::string& Where) {
  if (Target == Root) return "@";
  std::vector<const TComponent*> chain;
  const TComponent* c = Target;
  while (c != nullptr && c != Root) {
    chain.push_back(c);
    c = c->Owner();
  }
  const bool inside = c == Root;
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->Name().empty())
      throw EWriteError("Cannot write " + Where + ": it refers to a " + Target->ClassName() +
                        " without a name");
    if (!path.empty()) path += '.';
    path += (*it)->Name();
  }
  return (inside ? "@" : "@@") + path;
}

}  // namespace

TWriter::TWriter(TStream& Stream) : F(std::make_unique<TImpl>(Stream)) {}

TWriter::~TWriter() = default;

// The writing walk; members of a local class so that it reaches TFiler's protected hook.
class TFormWriterWalk {
 public:
  TFormWriterWalk(TWriter& W, TWriter::TImpl& F) : FW(W), FF(F) {}

  void Line(std::string_view Text) {
    // The depth check sits here, so a cycle of owned objects fails once the nesting goes past
    // kMaxFormDepth. A line at depth 3 gets six spaces.
    if (FF.Depth > internal::kMaxFormDepth)
      throw EWriteError("Cannot write a form nested more than " +
                        std::to_string(internal::kMaxFormDepth) + " levels deep");
    FF.Out.append(static_cast<std::size_t>(FF.Depth) * 2, ' ');
    FF.Out.append(Text);
    FF.Out += '\n';
  }

  void Component(TComponent& C) {
    const TClass* cls = ClassOf(&C);
    // The class must be registered under the component's own class name. The head uses the short
    // name when GetClass finds this class by it, and the qualified name otherwise; the reader
    // accepts both.
    if (cls == nullptr || cls->ClassName() != C.ClassName())
      throw EWriteError("Cannot write a " + C.ClassName() + ": its class is not registered");
    std::string head = "component ";
    head += GetClass(cls->ClassName()) == cls ? cls->ClassName() : cls->QualifiedClassName();
    if (!C.Name().empty()) head += " " + C.Name();
    TWritingFlag flag(C);
    Line(head);
    ++FF.Depth;
    Properties(C, PathOf(C));
    // Subcomponents are skipped here because they are written through the property that holds
    // them.
    for (int i = 0; i < C.ComponentCount(); ++i) {
      TComponent* child = C.Components(i);
      if (!child->IsSubComponent()) Component(*child);
    }
    --FF.Depth;
    Line("end");
  }

  void Properties(TObject& Obj, const std::string& Path) {
    // Published properties come first, and then the lines that DefineIn produces through
    // DefineProperty and DefineBinaryProperty.
    for (const TPropInfo* p : ClassOf(&Obj)->Properties()) Property(Obj, p, Path);
    if (auto* persistent = dynamic_cast<TPersistent*>(&Obj)) {
      FW.DefineIn(*persistent);
    }
  }

 private:
  std::string PathOf(const TComponent& C) const {
    return C.Name().empty() ? C.ClassName() : C.Name();
  }

  void Property(TObject& Obj, const TPropInfo* P, const std::string& Path) {
    // Write-only and unstored properties are never written, and secret ones only when StoreSecrets
    // is set. Read-only non-object properties are skipped below because the reader refuses to set
    // them.
    if (P->IsWriteOnly() || !IsStoredProp(&Obj, P)) return;
    if (P->IsSecret() && !FW.StoreSecrets) return;
    const std::string& name = P->Name();
    const TTypeKind kind = P->Kind();
    if (kind == tkClass) {
      ObjectProperty(Obj, P, Path);
      return;
    }
    if (P->IsReadOnly()) return;
    switch (kind) {
      case tkInteger:
      case tkInt64:
      case tkChar:
      case tkEnumeration:
      case tkSet: {
        const std::int64_t v = GetOrdProp(&Obj, P);
        // A value equal to the declared default is left out; the reader leaves a property that is
        // not in the form unchanged.
        if (P->HasDefault() && v == P->Default()) return;
        Line(name + " = " + OrdinalText(Obj, P, v));
        return;
      }
      case tkFloat: {
        const double v = GetFloatProp(&Obj, P);
        // 0 and -0.0 compare equal, so both are left out.
        if (v == 0) return;
        Line(name + " = " + internal::FormFloatText(v, P->PropType()->FloatType == ftSingle));
        return;
      }
      case tkUString: {
        const std::string v = GetStrProp(&Obj, P);
        if (v.empty()) return;
        Line(name + " = " + internal::QuoteFormString(v));
        return;
      }
      case tkMethod: {
        // The handler's name is looked up on the root; a handler the root does not publish gives
        // an empty name and no line.
        const std::string method = MethodName(FW.Root(), GetMethodProp(&Obj, P));
        if (!method.empty()) Line(name + " = " + method);
        return;
      }
      default:
        return;
    }
  }

  void ObjectProperty(TObject& Obj, const TPropInfo* P, const std::string& Path) {
    TObject* value = GetObjectProp(&Obj, P);
    if (value == nullptr) return;
    const std::string& name = P->Name();
    auto* component = dynamic_cast<TComponent*>(value);
    const bool own = component != nullptr && component->IsSubComponent() &&
                     component->Owner() == dynamic_cast<TComponent*>(&Obj);
    // A component that is not an owned subcomponent is written as a reference, and only for
    // writable properties, since the reader refuses to set read-only references.
    if (component != nullptr && !own) {
      if (!P->IsReadOnly())
        Line(name + " = " + ReferenceText(FW.Root(), component, Path + "." + name));
      return;
    }
    // A read-only property holding an object that is no component publishes an object its
    // holder owns (a mapping, a list, a collection): it is written as a nested block, as the
    // reader reads such a block into the object the property holds.
    if (auto* strings = dynamic_cast<TStrings*>(value)) {
      if (strings->Count() == 0) return;
      Line(name + " = strings");
      ++FF.Depth;
      for (int i = 0; i < strings->Count(); ++i)
        Line(internal::QuoteFormString(strings->Strings(i)));
      --FF.Depth;
      Line("end");
      return;
    }
    if (auto* collection = dynamic_cast<TCollection*>(value)) {
      if (collection->Count() == 0) return;
      Line(name + " = collection");
      ++FF.Depth;
      for (TCollectionItem* item : *collection) {
        Line("item");
        ++FF.Depth;
        Properties(*item, Path + "." + name);
        --FF.Depth;
        Line("end");
      }
      --FF.Depth;
      Line("end");
      return;
    }
    // A nested object whose properties are all at their defaults is left out.
    const std::size_t mark = FF.Out.size();
    Line(name + " = object");
    const std::size_t body = FF.Out.size();
    ++FF.Depth;
    if (own) {
      // An owned subcomponent is marked as writing while its properties are written.
      TWritingFlag flag(*component);
      Properties(*value, Path + "." + name);
    } else {
      Properties(*value, Path + "." + name);
    }
    --FF.Depth;
    if (FF.Out.size() == body)
      FF.Out.resize(mark);
    else
      Line("end");
  }

  TWriter& FW;
  TWriter::TImpl& FF;
};

void TWriter::WriteRootComponent(TComponent& Root) {
  if (F->Written) throw EWriteError("A writer writes one form");
  F->Written = true;
  FRoot = &Root;
  // The header is the magic word and the version, which Begin checks on reading.
  F->Out = std::string(internal::kFormFileMagic) + " " +
           std::to_string(internal::kFormFileVersion) + "\n";
  TFormWriterWalk walk(*this, *F);
  walk.Component(Root);
  F->Stream.WriteBuffer(F->Out.data(), static_cast<std::int64_t>(F->Out.size()));
}

void TWriter::DefineIn(TPersistent& Instance) {
  DefinePropertiesOf(Instance, *this);
}

namespace {
[[noreturn]] void RaiseOutsideDefined(const char* What) {
  throw EWriteError(std::string(What) + " writes the value of a defined property");
}
}  // namespace

void TWriter::DefineProperty(std::string_view Name, const TReaderProc& /*ReadData*/,
                             const TWriterProc& WriteData, bool HasData) {
  // Nothing is written when HasData is false or there is no WriteData. Otherwise WriteData must
  // call exactly one Write method, and InDefined is cleared even when it throws.
  if (!HasData || !WriteData) return;
  F->DefinedName = std::string(Name);
  F->DefinedValues = 0;
  F->InDefined = true;
  try {
    WriteData(*this);
  } catch (...) {
    F->InDefined = false;
    throw;
  }
  F->InDefined = false;
  if (F->DefinedValues != 1)
    throw EWriteError("Defined property " + F->DefinedName + " must write one value");
}

void TWriter::DefineBinaryProperty(std::string_view Name, const TStreamProc& /*ReadData*/,
                                   const TStreamProc& WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  TMemoryStream data;
  // Unlike a text value, no write count is checked: the stream's whole content becomes the block.
  // 70 bytes give three lines of 32, 32 and 6 bytes.
  WriteData(data);
  TFormWriterWalk walk(*this, *F);
  walk.Line(std::string(Name) + " = bytes");
  ++F->Depth;
  const std::string_view bytes(data.Memory(), static_cast<std::size_t>(data.Size()));
  for (std::size_t i = 0; i < bytes.size(); i += internal::kFormBytesPerLine)
    walk.Line(HexEncode(bytes.substr(i, internal::kFormBytesPerLine)));
  --F->Depth;
  walk.Line("end");
}

void TWriter::WriteValue(const char* What, const std::string& Text) {
  if (!F->InDefined) RaiseOutsideDefined(What);
  // A second value fails before its line is written.
  if (++F->DefinedValues > 1)
    throw EWriteError("Defined property " + F->DefinedName + " must write one value");
  // Uses the current Depth, so the value line is indented like the object's other properties.
  TFormWriterWalk(*this, *F).Line(F->DefinedName + " = " + Text);
}

void TWriter::WriteString(std::string_view Value) {
  WriteValue("WriteString", internal::QuoteFormString(Value));
}

void TWriter::WriteInteger(std::int64_t Value) {
  WriteValue("WriteInteger", IntToStr(Value));
}

void TWriter::WriteBoolean(bool Value) {
  WriteValue("WriteBoolean", Value ? "True" : "False");
}

void TWriter::WriteFloat(double Value) {
  // Always the double form: a defined float carries no single-precision flag.
  WriteValue("WriteFloat", internal::FormFloatText(Value, false));
}

void TWriter::WriteIdent(std::string_view Value) {
  // Checked here so that ReadIdent can read the value back.
  if (!internal::IsFormIdent(Value))
    throw EWriteError("'" + std::string(Value) + "' is not a name");
  WriteValue("WriteIdent", std::string(Value));
}

}  // namespace nephora
