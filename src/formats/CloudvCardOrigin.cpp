// What the card reader keeps of the text it read, and the comparable forms of the modelled
// values that tell the writer which of them the application changed.

#include <array>
#include <charconv>
#include <functional>
#include <initializer_list>
#include <string>

#include "formats/CloudvCard.h"
#include "formats/CloudvCard_p.h"

namespace nephora::internal {

namespace {

constexpr char kSep = '\x1F';

// A number in the shortest form that reads back as the same double.
std::string Exact(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Keys are pieces each followed by kSep.
template <class Pieces>
std::string Key(const Pieces& pieces) {
  std::string s;
  for (const std::string_view piece : pieces) {
    s += piece;
    s += kSep;
  }
  return s;
}

template <class... T>
std::string Key(const T&... fields) {
  return Key(std::initializer_list<std::string_view>{fields...});
}

// Takes Piece and its separator from the start of Key; false when Key does not start so.
bool TakePiece(std::string_view& key, std::string_view piece) {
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
  return key.empty();
}

std::string Joined(const TStrings& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) s += list.Strings(i) + kSep;
  return s;
}

bool SameJoined(std::string_view key, const TStrings& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (!TakePiece(key, list.Strings(i))) return false;
  return key.empty();
}

std::string Flags(TvFieldType type, bool preferred) {
  return Key(std::to_string(static_cast<int>(type)), preferred ? "1" : "0");
}

// The field that is the key of a text property; nullptr for the others.
const std::string* TextField(const TvContact& c, std::string_view p) {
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
  if (const std::string* text = TextField(c, p)) return *text == key;
  if (p == "N") return SameKey(key, NamePieces(c));
  if (p == "CATEGORIES") return SameJoined(key, *c.Categories());
  if (p == "NOTE") return SameJoined(key, *c.Note());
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
  if (p == "PHOTO")
    return Key(std::to_string(static_cast<int>(c.PhotoEncoding)),
               std::to_string(static_cast<int>(c.PhotoType)), c.PhotoURL,
               std::to_string(std::hash<std::string>()(TvContactAccess::PhotoText(c))),
               std::to_string(TvContactAccess::PhotoText(c).size()));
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
std::string ParamKey(const TvEmail& e) {
  return Flags(e.EmailType, e.Preferred);
}
std::string ParamKey(const TvPhone& p) {
  return Flags(p.FieldType, p.Preferred) + std::to_string(PhoneTypesToBits(p.PhoneType));
}
std::string ParamKey(const TvAddress& a) {
  return Flags(a.AddressType, a.Preferred);
}
std::string LabelKey(const TvAddress& a) {
  return Joined(*a.MailingLabel());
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
  return SameJoined(key, *a.MailingLabel());
}

namespace {

template <class Item>
void ItemSnapshot(Item& item, TvCardVersion version) {
  TvCardOrigin* o = TvContactAccess::ItemOrigin(item).get();
  if (!o) return;
  o->Version = version;
  o->Snapshot = ItemKey(item);
  if constexpr (!std::is_same_v<Item, TvSocialItem>) o->ParamSnapshot = ParamKey(item);
  if constexpr (std::is_same_v<Item, TvAddress>) o->LabelSnapshot = LabelKey(item);
}

}  // namespace

void TakeSnapshots(TvContact& c) {
  TvContactOrigin* o = TvContactAccess::Origin(c).get();
  if (!o) return;
  // The photo text in the form the writer will compare: refreshed from the picture.
  c.EncodePhoto();
  o->Version = c.vCardVersion;
  for (auto& [name, origin] : o->Props) {
    origin.Version = c.vCardVersion;
    origin.Snapshot = ContactKey(c, name);
  }
  for (TvEmail* e : *c.Emails()) ItemSnapshot(*e, c.vCardVersion);
  for (TvPhone* p : *c.PhoneNumbers()) ItemSnapshot(*p, c.vCardVersion);
  for (TvAddress* a : *c.Addresses()) ItemSnapshot(*a, c.vCardVersion);
  for (TvSocialItem* s : *c.SocialProfile()) ItemSnapshot(*s, c.vCardVersion);
}

}  // namespace nephora::internal
