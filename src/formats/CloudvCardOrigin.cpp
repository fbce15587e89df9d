// What the card reader keeps of the text it read, and the comparable forms of the modelled
// values that tell the writer which of them the application changed.

#include <charconv>
#include <functional>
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

std::string Joined(const TStrings& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) s += list.Strings(i) + kSep;
  return s;
}

template <class... T>
std::string Key(const T&... fields) {
  std::string s;
  ((s += fields, s += kSep), ...);
  return s;
}

std::string Flags(TvFieldType type, bool preferred) {
  return Key(std::to_string(static_cast<int>(type)), preferred ? "1" : "0");
}

}  // namespace

std::string ContactKey(const TvContact& c, std::string_view p) {
  if (p == "UID") return c.ID;
  if (p == "N")
    return Key(c.LastName, c.FirstName, c.MiddleName, c.NamePrefix, c.NameSuffix,
               c.vCardVersion == vv40 ? c.SortString : std::string());
  if (p == "FN") return c.FullName;
  if (p == "NICKNAME") return c.NickName;
  if (p == "ORG") return c.Company;
  if (p == "TITLE") return c.JobTitle;
  if (p == "ROLE") return c.Profession;
  if (p == "URL") return c.WebsiteURL;
  if (p == "SOURCE") return c.Source;
  if (p == "SORT-STRING") return c.SortString;
  if (p == "TZ") return c.TimeZone;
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
  return Key(a.POBox, a.Number, a.Street, a.City, a.Region, a.PostCode, a.Country);
}
std::string ItemKey(const TvSocialItem& s) {
  return Key(s.URI, s.Service, s.User);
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
