/*
 * Implements the string lists on top of a few virtual primitives: TStrings builds adding,
 * searching, name=value access, text and delimited-text conversion and stream loading from Count,
 * Get, Put, Insert, Delete, GetObject and PutObject, which TStringList provides over a vector of
 * string/object items. Bulk operations (SetText, SplitDelimited, AddStrings, Assign) hold a
 * TUpdateGuard on the list while they run, and FUpdateCount, kept by BeginUpdate and EndUpdate,
 * decides when TStringList::Changed may fire OnChange. A sorted TStringList stays ordered because
 * every addition goes through Find, a binary search using CompareStrings. The helpers in the
 * anonymous namespace do the quoting, splitting and UTF-16 decoding.
 */
#include "platform/objects/StringList.h"

#include <algorithm>
#include <utility>

#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

using TUpdateGuard = internal::TUpdateScope<TStrings>;

// The unsigned cast keeps UTF-8 lead and continuation bytes (0x80 and up) from counting as blanks,
// as they would if char is signed and compares as negative.
bool IsBlank(char C) {
  return static_cast<unsigned char>(C) <= ' ';
}

// Doubles each quote inside and wraps the result, e.g. a"b with '"' gives "a""b".
std::string Quoted(const std::string& S, char Quote) {
  std::string r;
  r.reserve(S.size() + 2);
  r += Quote;
  for (char c : S) {
    r += c;
    if (c == Quote) r += Quote;
  }
  r += Quote;
  return r;
}

std::string JoinDelimited(const TStrings& List, char Delimiter, char Quote, bool Strict) {
  const int count = List.Count();
  // A lone empty line is written as two quotes, which SplitDelimited reads back as one empty item;
  // an empty result would read back as no items at all.
  if (count == 1 && List.Strings(0).empty()) return std::string(2, Quote);
  std::string r;
  for (int i = 0; i < count; ++i) {
    const std::string s = List.Strings(i);
    // Without Strict, reading splits at blanks, so "a b" must be written as "a b" in quotes to
    // come back as one item.
    const bool needsQuotes = std::any_of(s.begin(), s.end(), [&](char c) {
      return c == Quote || c == Delimiter || (!Strict && IsBlank(c));
    });
    if (i > 0) r += Delimiter;
    r += needsQuotes ? Quoted(s, Quote) : s;
  }
  return r;
}

/// Reads a quoted item starting at Value[Pos] (the opening quote): doubled quotes stand for
/// one; the item ends at the next single quote or, unterminated, at the end of the text.
std::string ExtractQuoted(const std::string& Value, std::size_t& Pos, char Quote) {
  std::string r;
  // Skips the opening quote; on return Pos is just past the closing quote, e.g. "a""b",c from 0
  // gives a"b with Pos at the comma (6).
  ++Pos;
  while (Pos < Value.size()) {
    const char c = Value[Pos++];
    if (c != Quote) {
      r += c;
    } else if (Pos < Value.size() && Value[Pos] == Quote) {
      r += Quote;
      ++Pos;
    } else {
      break;
    }
  }
  return r;
}

void SplitDelimited(TStrings& List, const std::string& Value, char Delimiter, char Quote,
                    bool Strict) {
  // Without Strict, blanks separate items as well as the delimiter: "a b,c" gives a, b, c; with
  // Strict, "a ,b" gives "a " and b.
  TUpdateGuard guard(List);
  List.Clear();
  const std::size_t n = Value.size();
  std::size_t p = 0;
  auto skipBlanks = [&] {
    if (!Strict)
      while (p < n && IsBlank(Value[p])) ++p;
  };
  skipBlanks();
  while (p < n) {
    if (Value[p] == Quote) {
      List.Add(ExtractQuoted(Value, p, Quote));
    } else {
      const std::size_t start = p;
      while (p < n && Value[p] != Delimiter && (Strict || !IsBlank(Value[p]))) ++p;
      List.Add(Value.substr(start, p - start));
    }
    skipBlanks();
    // Consecutive delimiters give empty items: ",," gives three empty lines.
    if (p < n && Value[p] == Delimiter) {
      // A delimiter that ends the text stands before one more, empty, item.
      if (p + 1 == n) List.Add(std::string());
      ++p;
      skipBlanks();
    }
  }
}

// Bytes are paired into code units in the given order, e.g. 41 00 little-endian gives U+0041 "A".
// Callers pass Start 2 only after matching a two-byte BOM, so Bytes.size() - Start cannot wrap.
std::string DecodeUTF16Bytes(const std::string& Bytes, std::size_t Start, bool BigEndian) {
  std::u16string units;
  units.reserve((Bytes.size() - Start) / 2);
  std::size_t i = Start;
  for (; i + 1 < Bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(Bytes[i]);
    const auto b1 = static_cast<unsigned char>(Bytes[i + 1]);
    units += static_cast<char16_t>(BigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  std::string r = UTF16ToUTF8(units);
  if (i < Bytes.size()) AppendUTF8(r, ReplacementChar);  // an odd last byte
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStrings

int TStrings::Add(const std::string& S) {
  const int index = Count();
  // TStringList overrides Add; this path serves other descendants, where Insert at Count appends.
  Insert(index, S);
  return index;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  const int index = Add(S);
  PutObject(index, AObject);
  return index;
}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TStrings::AddStrings(const TStrings& Strings) {
  TUpdateGuard guard(*this);
  const int count = Strings.Count();  // fixed first: Strings may be this list
  for (int i = 0; i < count; ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
}

void TStrings::Put(int Index, const std::string& S) {
  // Delete and reinsert keep the object; TStringList overrides this to assign in place.
  TObject* object = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, object);
}

int TStrings::IndexOf(const std::string& S) const {
  const int count = Count();
  for (int i = 0; i < count; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const std::string& Name) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    const std::string s = Get(i);
    const std::size_t p = s.find(NameValueSeparator);
    // A line without the separator never matches, even when it equals Name; the match uses
    // CompareStrings, so it is case-insensitive in the base.
    if (p != std::string::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  const int count = Count();
  for (int i = 0; i < count; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

std::string TStrings::Names(int Index) const {
  std::string s = Get(Index);
  const std::size_t p = s.find(NameValueSeparator);
  if (p == std::string::npos) return std::string();
  s.resize(p);
  return s;
}

std::string TStrings::ValueFromIndex(int Index) const {
  // A negative index gives an empty value instead of reaching Get, which raises in TStringList.
  if (Index < 0) return std::string();
  const std::string s = Get(Index);
  const std::size_t p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

std::string TStrings::Values(const std::string& Name) const {
  const int index = IndexOfName(Name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStrings::SetValues(const std::string& Name, const std::string& Value) {
  const int index = IndexOfName(Name);
  if (!Value.empty()) {
    // The line takes the casing of Name as passed: an existing "name=1" set with Name "Name" and
    // Value 2 becomes "Name=2".
    const std::string line = Name + NameValueSeparator + Value;
    if (index < 0)
      Add(line);
    else
      Put(index, line);
  } else if (index >= 0) {
    Delete(index);
  }
}

std::string TStrings::Text() const {
  std::string r;
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    r += Get(i);
    // The last line gets its CR LF too; an empty list gives an empty text.
    r += "\r\n";
  }
  return r;
}

void TStrings::SetText(const std::string& Value) {
  TUpdateGuard guard(*this);
  Clear();
  const std::size_t n = Value.size();
  std::size_t p = 0;
  while (p < n) {
    const std::size_t start = p;
    while (p < n && Value[p] != '\r' && Value[p] != '\n') ++p;
    Add(Value.substr(start, p - start));
    // CR, LF or CR LF each end one line, but LF CR ends two: "\n\r" gives two empty lines, and
    // "a\n\nb" gives a, empty, b.
    if (p < n && Value[p] == '\r') ++p;
    if (p < n && Value[p] == '\n') ++p;
  }
}

std::string TStrings::DelimitedText() const {
  return JoinDelimited(*this, Delimiter, QuoteChar, StrictDelimiter);
}

void TStrings::SetDelimitedText(const std::string& Value) {
  SplitDelimited(*this, Value, Delimiter, QuoteChar, StrictDelimiter);
}

std::string TStrings::CommaText() const {
  return JoinDelimited(*this, ',', '"', StrictDelimiter);
}

void TStrings::SetCommaText(const std::string& Value) {
  SplitDelimited(*this, Value, ',', '"', StrictDelimiter);
}

void TStrings::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TStrings*>(Source);
  if (source == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Returning here matters because Clear below would otherwise empty the source before AddStrings
  // copied it.
  if (source == this) return;
  TUpdateGuard guard(*this);
  Clear();
  Delimiter = source->Delimiter;
  QuoteChar = source->QuoteChar;
  NameValueSeparator = source->NameValueSeparator;
  StrictDelimiter = source->StrictDelimiter;
  AddStrings(*source);
}

bool TStrings::Equals(const TStrings& Strings) const {
  const int count = Count();
  if (count != Strings.Count()) return false;
  for (int i = 0; i < count; ++i)
    if (Get(i) != Strings.Get(i)) return false;
  return true;
}

void TStrings::BeginUpdate() {
  // SetUpdateState is called only on the step from 0 to 1 and back to 0; an EndUpdate with no
  // matching BeginUpdate is ignored.
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::LoadFromStream(TStream& Stream) {
  // A position beyond the end gives a negative size, clamped to zero so nothing is read and the
  // list becomes empty.
  const std::int64_t size = Stream.Size() - Stream.Position();
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
  if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  std::string text;
  // The UTF-8 BOM is checked first; FF FE selects little-endian UTF-16 and FE FF big-endian.
  if (bytes.starts_with("\xEF\xBB\xBF"))
    text = SanitizeUTF8(std::string_view(bytes).substr(3));
  else if (bytes.starts_with("\xFF\xFE"))
    text = DecodeUTF16Bytes(bytes, 2, false);
  else if (bytes.starts_with("\xFE\xFF"))
    text = DecodeUTF16Bytes(bytes, 2, true);
  else
    text = SanitizeUTF8(bytes);
  SetText(text);
}

void TStrings::SaveToStream(TStream& Stream) const {
  const std::string text = Text();
  Stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void TStrings::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStrings::SaveToFile(const std::string& FileName) const {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(stream);
}

int TStrings::CompareStrings(const std::string& S1, const std::string& S2) const {
  return CompareText(S1, S2);
}

// ---------------------------------------------------------------------------------------------
// TStringList

TStringList::~TStringList() {
  OnChange = nullptr;
  if (OwnsObjects)
    for (Item& item : FList) delete std::exchange(item.Obj, nullptr);
}

void TStringList::Check(int Index) const {
  if (Index < 0 || Index >= Count()) internal::RaiseListIndexError(Index);
}

int TStringList::Add(const std::string& S) {
  return AddObject(S, nullptr);
}

int TStringList::AddObject(const std::string& S, TObject* AObject) {
  int index = Count();
  // Find gives the first equal line or the insertion point. Sorted [a, b, b, c] adding B:
  // dupIgnore returns 1 without inserting, dupAccept moves past both b lines and inserts at 3.
  if (FSorted && Find(S, index)) {
    switch (Duplicates) {
      case dupIgnore:
        return index;
      case dupError:
        throw EListError("String list does not allow duplicates");
      case dupAccept:
        // After the equal lines already there, so that equal lines keep their order.
        while (index < Count() && CompareStrings(FList[static_cast<std::size_t>(index)].S, S) == 0)
          ++index;
        break;
    }
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Insert(int Index, const std::string& S) {
  InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  // The sorted check comes first, so a sorted list raises EListError even for a bad index; Index
  // equal to Count appends.
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  if (Index < 0 || Index > Count()) internal::RaiseListIndexError(Index);
  InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
  // No range check here: callers have validated Index or computed it with Find.
  FList.insert(FList.begin() + Index, Item{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  Check(Index);
  TObject* object = FList[static_cast<std::size_t>(Index)].Obj;
  // The item leaves the list before its object is deleted, so the list never holds a pointer to a
  // freed object.
  FList.erase(FList.begin() + Index);
  if (OwnsObjects) delete object;
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  // The list is emptied before the objects are deleted; an already empty list returns early and
  // raises no OnChange.
  std::vector<Item> old = std::exchange(FList, {});
  if (OwnsObjects)
    for (Item& item : old) delete item.Obj;
  Changed();
}

int TStringList::IndexOf(const std::string& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int index = 0;
  return Find(S, index) ? index : -1;
}

bool TStringList::Find(const std::string& S, int& Index) const {
  // Lower-bound search: for [a, c, e], "d" gives Index 2 and false, "c" gives Index 1 and true.
  int lo = 0;
  int hi = Count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (CompareStrings(FList[static_cast<std::size_t>(mid)].S, S) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  Index = lo;
  return lo < Count() && CompareStrings(FList[static_cast<std::size_t>(lo)].S, S) == 0;
}

void TStringList::Sort() {
  // Returns early on a sorted list, so SetSorted and SetCaseSensitive must clear FSorted before
  // asking for a re-sort.
  if (FSorted || FList.size() < 2) return;
  std::stable_sort(FList.begin(), FList.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.S, b.S) < 0; });
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted) {
    FSorted = false;
    SetSorted(true);
  }
}

void TStringList::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TStringList*>(Source);
  // Self-assignment and non-TStringList sources go to the base, which returns early for self.
  if (source == nullptr || source == this) {
    TStrings::Assign(Source);
    return;
  }
  TUpdateGuard guard(*this);
  Clear();
  // Lines are copied in the source's order, which is already sorted when it is.
  FSorted = false;
  FCaseSensitive = source->FCaseSensitive;
  Duplicates = source->Duplicates;
  TStrings::Assign(Source);
  FSorted = source->FSorted;
}

int TStringList::CompareStrings(const std::string& S1, const std::string& S2) const {
  return FCaseSensitive ? CompareStr(S1, S2) : CompareText(S1, S2);
}

std::string TStringList::Get(int Index) const {
  Check(Index);
  return FList[static_cast<std::size_t>(Index)].S;
}

void TStringList::Put(int Index, const std::string& S) {
  // A new string in place could break the sort order, so a sorted list refuses it; the object
  // stays as it was.
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  Check(Index);
  FList[static_cast<std::size_t>(Index)].S = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  Check(Index);
  return FList[static_cast<std::size_t>(Index)].Obj;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  Check(Index);
  // The old object is not deleted, even with OwnsObjects.
  FList[static_cast<std::size_t>(Index)].Obj = AObject;
  Changed();
}

void TStringList::SetUpdateState(bool Updating) {
  // EndUpdate has already brought the count to zero, so Changed fires once here, even if nothing
  // changed during the update.
  if (!Updating) Changed();
}

void TStringList::Changed() {
  // Inside an update Changed does nothing; the outermost EndUpdate gives the one notification.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

}  // namespace nephora
