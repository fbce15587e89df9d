// What the card reader keeps of the text it read, and the comparable forms of the modelled
// values that tell the writer which of them the application changed.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "formats/CloudvCard.h"
#include "formats/CloudvCard_p.h"
#include "platform/objects/SysUtils.h"

namespace nephora::internal {

namespace {

// Each piece of a key is followed by this byte, so the pieces "Doe" and "Jane" give
// "Doe\x1FJane\x1F" and neighbouring pieces stay apart.
constexpr char kSep = '\x1F';

// A number in the shortest form that reads back as the same double.
std::string Exact(double value) {
  char buffer[32];
  // With no format argument, to_chars writes the shortest text that parses back to the same
  // double; 32 bytes hold any such form.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Keys are pieces each followed by kSep.
template <class Pieces>
std::string Key(const Pieces& pieces) {
  // An empty list of pieces gives "", the same key as a property with no value.
  std::string s;
  for (const std::string_view piece : pieces) {
    s += piece;
    s += kSep;
  }
  return s;
}

template <class... T>
std::string Key(const T&... fields) {
  // Each field converts to a string_view; GEO and PHOTO build their keys this way from numbers
  // turned into text.
  return Key(std::initializer_list<std::string_view>{fields...});
}

// Takes Piece and its separator from the start of Key; false when Key does not start so.
bool TakePiece(std::string_view& key, std::string_view piece) {
  // The key must be longer than the piece, so that the separator fits after it; an empty piece
  // matches a key that starts with the separator.
  if (key.size() <= piece.size() || key.compare(0, piece.size(), piece) != 0 ||
      key[piece.size()] != kSep)
    return false;
  key.remove_prefix(piece.size() + 1);
  return true;
}

// Whether Key is the key of the pieces, compared without building it.
template <class Pieces>
bool SameKey(std::string_view key, const Pieces& pieces) {
  for (const std::string_view piece : pieces)
    if (!TakePiece(key, piece)) return false;
  // Only an empty rest means the key held exactly these pieces: a key with more pieces than the
  // list is not the same key.
  return key.empty();
}

std::string Joined(const TStrings& list) {
  std::string s;
  // Gives the same layout as Key, with one piece for each string of the list.
  for (int i = 0; i < list.Count(); ++i) s += list.Strings(i) + kSep;
  return s;
}

bool SameJoined(std::string_view key, const TStrings& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (!TakePiece(key, list.Strings(i))) return false;
  return key.empty();
}

// The field that is the key of a text property; nullptr for the others.
const std::string* TextField(const TvContact& c, std::string_view p) {
  // These keys are the field's text itself, with no separator, so they compare with a plain string
  // comparison.
  if (p == "UID") return &c.ID;
  if (p == "FN") return &c.FullName;
  if (p == "NICKNAME") return &c.NickName;
  if (p == "ORG") return &c.Company;
  if (p == "TITLE") return &c.JobTitle;
  if (p == "ROLE") return &c.Profession;
  if (p == "URL") return &c.WebsiteURL;
  if (p == "SOURCE") return &c.Source;
  if (p == "SORT-STRING") return &c.SortString;
  if (p == "TZ") return &c.TimeZone;
  return nullptr;
}

std::array<std::string_view, 6> NamePieces(const TvContact& c) {
  // SortString is a sixth piece only in vCard 4.0. In other versions that piece is always empty,
  // so a change to SortString there leaves N's key as it was.
  return {c.LastName,   c.FirstName,  c.MiddleName,
          c.NamePrefix, c.NameSuffix, c.vCardVersion == vv40 ? c.SortString : std::string_view()};
}

std::array<std::string_view, 7> AddressPieces(const TvAddress& a) {
  return {a.POBox, a.Number, a.Street, a.City, a.Region, a.PostCode, a.Country};
}

std::array<std::string_view, 3> SocialPieces(const TvSocialItem& s) {
  return {s.URI, s.Service, s.User};
}

}  // namespace

bool SameContactKey(const TvContact& c, std::string_view p, std::string_view key) {
  // A text field compares directly against the key; N compares piece by piece without building a
  // key.
  if (const std::string* text = TextField(c, p)) return *text == key;
  if (p == "N") return SameKey(key, NamePieces(c));
  // A list still to be made from its lines is the one read: the key is its snapshot.
  if (p == "CATEGORIES")
    return TvContactAccess::IsUnmade(c, okCategories) || SameJoined(key, *c.Categories());
  if (p == "NOTE") return TvContactAccess::IsUnmade(c, okNote) || SameJoined(key, *c.Note());
  // Other properties build their key. A name ContactKey does not know gives "", so only an empty
  // key matches it.
  return ContactKey(c, p) == key;
}

std::string ContactKey(const TvContact& c, std::string_view p) {
  if (const std::string* text = TextField(c, p)) return *text;
  if (p == "N") return Key(NamePieces(c));
  if (p == "BDAY") return Exact(c.BirthDay);
  if (p == "REV") return Exact(c.Updated);
  if (p == "CATEGORIES") return Joined(*c.Categories());
  if (p == "NOTE") return Joined(*c.Note());
  if (p == "GEO") return Key(Exact(c.GeoLocation()->Latitude), Exact(c.GeoLocation()->Longitude));
  // The photo text enters the key only as its hash and its length, so the key stays short whatever
  // the size of the data.
  if (p == "PHOTO")
    return Key(std::to_string(static_cast<int>(c.PhotoEncoding)),
               std::to_string(static_cast<int>(c.PhotoType)), c.PhotoURL,
               std::to_string(std::hash<std::string>()(TvContactAccess::PhotoText(c))),
               std::to_string(TvContactAccess::PhotoText(c).size()));
  // Names that have no case above, detail properties among them, get an empty key.
  return {};
}

std::string ItemKey(const TvEmail& e) {
  return e.EmailAddress;
}
std::string ItemKey(const TvPhone& p) {
  return p.PhoneNumber;
}
std::string ItemKey(const TvAddress& a) {
  return Key(AddressPieces(a));
}
std::string ItemKey(const TvSocialItem& s) {
  return Key(SocialPieces(s));
}
// Bit 0 the preference, bits 1-2 the field type, then the phone kinds (nine bits).
std::uint16_t ParamCode(const TvEmail& e) noexcept {
  return static_cast<std::uint16_t>(e.EmailType << 1 | (e.Preferred ? 1 : 0));
}
std::uint16_t ParamCode(const TvPhone& p) noexcept {
  // Example: phone kinds giving bits 0b101, field type 2 and preferred give 0b101<<3 | 2<<1 | 1 =
  // 45.
  return static_cast<std::uint16_t>(PhoneTypesToBits(p.PhoneType) << 3 | p.FieldType << 1 |
                                    (p.Preferred ? 1 : 0));
}
std::uint16_t ParamCode(const TvAddress& a) noexcept {
  return static_cast<std::uint16_t>(a.AddressType << 1 | (a.Preferred ? 1 : 0));
}
std::string LabelKey(const TvAddress& a) {
  // An address whose label was never made has an empty label key.
  const TStringList* label = TvContactAccess::Label(a);
  return label ? Joined(*label) : std::string();
}

bool SameItemKey(const TvEmail& e, std::string_view key) {
  return e.EmailAddress == key;
}
bool SameItemKey(const TvPhone& p, std::string_view key) {
  return p.PhoneNumber == key;
}
bool SameItemKey(const TvAddress& a, std::string_view key) {
  return SameKey(key, AddressPieces(a));
}
bool SameItemKey(const TvSocialItem& s, std::string_view key) {
  return SameKey(key, SocialPieces(s));
}
bool SameLabelKey(const TvAddress& a, std::string_view key) {
  const TStringList* label = TvContactAccess::Label(a);
  // With no label made, only an empty snapshot counts as the same, just as LabelKey gives "".
  return label ? SameJoined(key, *label) : key.empty();
}

namespace {

// Indexed by TvOriginKind: index 0 is okNone, and okCategories is the last kind with a name here.
constexpr std::string_view kOriginNames[] = {
    "",     "UID", "N",  "FN",   "NICKNAME", "ORG",   "TITLE",  "ROLE",      "URL",
    "SOURCE", "SORT-STRING", "TZ", "BDAY", "REV", "GEO", "NOTE", "PHOTO", "PRODID", "CATEGORIES"};

// Stores a snapshot in the card's text: as a view into the first line when the line holds
// it (a value written plainly), else appended. Photo lines are not searched.
TvSpan Store(TvContactOrigin& card, const TvCardOrigin& o, std::string_view snapshot) {
  // An empty snapshot stores nothing and gets an empty span.
  if (snapshot.empty()) return {};
  // First lines longer than 4096 bytes are not searched; their snapshot is appended instead.
  if (o.LineCount > 0 && o.FirstLine.Size <= 4096) {
    // Example: for the line "FN:Jane Doe" and the snapshot "Jane Doe", the span starts at
    // FirstLine.At + 3 and has size 8. The first match anywhere in the line serves.
    const std::size_t at = card.View(o.FirstLine).find(snapshot);
    if (at != std::string_view::npos)
      return {static_cast<std::uint32_t>(o.FirstLine.At + at),
              static_cast<std::uint32_t>(snapshot.size())};
  }
  // Otherwise the snapshot goes at the end of the card's text, and the span records its offset and
  // size as 32-bit values.
  const TvSpan span{static_cast<std::uint32_t>(card.Text.size()),
                    static_cast<std::uint32_t>(snapshot.size())};
  card.Text += snapshot;
  return span;
}

template <class Item>
void ItemSnapshot(TvContactOrigin& card, TvCardOrigin& o, const Item& item) {
  // Social items carry no parameter code.
  if constexpr (!std::is_same_v<Item, TvSocialItem>) o.ParamSnapshot = ParamCode(item);
  // An address snapshot is never searched for in the line. It holds a 4-byte length of the value
  // key, then that key, then the label key; ValueSnapshot and LabelSnapshot split it at that
  // length.
  if constexpr (std::is_same_v<Item, TvAddress>) {
    const std::string key = ItemKey(item);
    const auto size = static_cast<std::uint32_t>(key.size());
    o.Snapshot.At = static_cast<std::uint32_t>(card.Text.size());
    card.Text.append(reinterpret_cast<const char*>(&size), sizeof size);
    card.Text += key;
    card.Text += LabelKey(item);
    o.Snapshot.Size = static_cast<std::uint32_t>(card.Text.size() - o.Snapshot.At);
  } else {
    o.Snapshot = Store(card, o, ItemKey(item));
  }
}

}  // namespace

TvCardLine::~TvCardLine() = default;

// The line is split again on every call; a line that does not split gives "".
std::string_view TvCardLine::Group() const noexcept {
  TContentLineParts parts;
  return SplitContentLine(FText, parts) ? parts.Group : std::string_view();
}

std::string_view TvCardLine::Name() const noexcept {
  TContentLineParts parts;
  return SplitContentLine(FText, parts) ? parts.Name : std::string_view();
}

// The line is parsed on first use and the result cached. The result of ParseContentLine is not
// checked here.
const TContentLine& TvCardLine::Parsed() const {
  if (!FParsed) {
    FParsed = std::make_unique<TContentLine>();
    ParseContentLine(FText, *FParsed);
  }
  return *FParsed;
}

TvCardVersion TvCardOrigin::Version() const noexcept {
  // An origin with no card reports vCard 3.0.
  return Card ? Card->Version : vv30;
}

std::uint32_t TvCardOrigin::Position() const noexcept {
  // This is the index within Card->Origins, so it holds only for origins stored in that vector;
  // TakeSnapshots pairs it with the record at the same index.
  return static_cast<std::uint32_t>(this - Card->Origins.data());
}

std::string_view TvCardOrigin::Line(std::uint32_t I) const noexcept {
  if (I >= LineCount) return {};
  if (I == 0) return Card->View(FirstLine);
  const std::size_t at = std::size_t{MoreAt} + I - 1;
  return at < Card->MoreLines.size() ? Card->View(Card->MoreLines[at]) : std::string_view();
}

std::string_view TvCardOrigin::ValueSnapshot() const noexcept {
  const std::string_view text = Card->View(Snapshot);
  // Only address snapshots carry the length prefix; any other kind gives its span as it is.
  if (Kind != okAddress) return text;
  std::uint32_t size = 0;
  // A span too short to hold the length gives "".
  if (text.size() < sizeof size) return {};
  std::memcpy(&size, text.data(), sizeof size);
  return text.substr(sizeof size, size);
}

std::string_view TvCardOrigin::LabelSnapshot() const noexcept {
  const std::string_view text = Card->View(Snapshot);
  std::uint32_t size = 0;
  if (Kind != okAddress || text.size() < sizeof size) return {};
  std::memcpy(&size, text.data(), sizeof size);
  // The label key follows the length and the value key; min keeps the start inside the text when
  // the length runs past it.
  return text.substr(std::min<std::size_t>(text.size(), sizeof size + size));
}

std::string TvCardOrigin::ValueText() const {
  TContentLine cl;
  // The value is decoded for quoted-printable and CHARSET but not unescaped. An origin with no
  // line, or one that does not parse, gives "".
  if (!LineCount || !ParseContentLine(Line(0), cl)) return {};
  return DecodedValue(cl, Trim(cl.Value));
}

std::vector<std::string> TvCardOrigin::Parts() const {
  TContentLine cl;
  std::vector<std::string> parts;
  if (!LineCount || !ParseContentLine(Line(0), cl)) return parts;
  // Splits at ";" that is not escaped and decodes each part; the parts are neither trimmed nor
  // unescaped.
  for (const std::string& piece : SplitUnescaped(Trim(cl.Value), ";"))
    parts.push_back(DecodedValue(cl, piece));
  return parts;
}

const TvCardOrigin* TvContactOrigin::Prop(TvOriginKind Kind) const noexcept {
  // The first origin of the kind, found by a linear search.
  for (const TvCardOrigin& o : Origins)
    if (o.Kind == Kind) return &o;
  return nullptr;
}

std::string_view OriginName(TvOriginKind Kind) noexcept {
  // Kinds past okCategories have no entry in the table and give "".
  return Kind <= okCategories ? kOriginNames[Kind] : std::string_view();
}

TvOriginKind SingleKind(std::string_view Name) noexcept {
  // okCategories is excluded, so "CATEGORIES" is never a single-valued kind by name.
  for (int k = okUID; k < okCategories; ++k)
    if (kOriginNames[k] == Name) return static_cast<TvOriginKind>(k);
  return okNone;
}

void TakeSnapshots(TvContact& c, TvContactOrigin& card,
                   const std::vector<TCollectionItem*>& records) {
  // The photo text in the form the writer will compare: refreshed from the picture.
  c.EncodePhoto();
  // The version of the card is recorded together with the snapshots.
  card.Version = c.vCardVersion;
  for (TvCardOrigin& o : card.Origins) {
    const std::uint32_t at = o.Position();
    // Records line up with the origins by index. A missing or null record marks a contact-level
    // property, whose snapshot is its ContactKey.
    TCollectionItem* record = at < records.size() ? records[at] : nullptr;
    if (record)
      VisitRecord(o.Kind, *record, [&](const auto& item) { ItemSnapshot(card, o, item); });
    else
      o.Snapshot = Store(card, o, ContactKey(c, OriginName(o.Kind)));
  }
}

}  // namespace nephora::internal
