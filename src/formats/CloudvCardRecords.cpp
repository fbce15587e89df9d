/*
 * Holds the record types of a vCard contact and the contact itself, with the helpers they share.
 * Each record's Assign copies fields and origin only from a source of its own type and ignores any
 * other. A contact read from a card keeps its detail lines unparsed: a bit per detail kind in the
 * Unmade mask marks lines still to read, the first getter call parses them into the collection and
 * clears the bit, and a setter clears the bit without parsing. Photos move between the base64 text
 * in FPhotoStr and a picture through DecodePhoto and EncodePhoto, with GraphicForBytes picking the
 * graphic class from the leading bytes.
 */
#include "formats/CloudvCardRecords.h"

#include <cstdint>

#include "core/convert/CloudEncoders.h"
#include "formats/CloudvCard.h"
#include "formats/CloudvCard_p.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

// Packs the set into one bit per type, using the enum ordinal as the bit index, so a set holding
// only the type with ordinal 3 gives 8; every ordinal up to ptMain must stay below 16 to fit the
// result.
std::uint16_t PhoneTypesToBits(TvPhoneTypes Types) noexcept {
  std::uint16_t bits = 0;
  for (int t = ptText; t <= ptMain; ++t)
    if (Types.Contains(static_cast<TvPhoneType>(t))) bits |= std::uint16_t(1u << t);
  return bits;
}

// Inverse of PhoneTypesToBits over the same ordinal range; bits above ptMain are ignored.
TvPhoneTypes BitsToPhoneTypes(std::uint16_t Bits) noexcept {
  TvPhoneTypes types;
  for (int t = ptText; t <= ptMain; ++t)
    if (Bits & (1u << t)) types.Include(static_cast<TvPhoneType>(t));
  return types;
}

// ---------------------------------------------------------------------------------------------

void TvEmail::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TvEmail*>(Source);
  if (!src) return;
  EmailAddress = src->EmailAddress;
  EmailType = src->EmailType;
  Preferred = src->Preferred;
  FOrigin = src->FOrigin;
}

void TvPhone::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TvPhone*>(Source);
  if (!src) return;
  PhoneNumber = src->PhoneNumber;
  PhoneType = src->PhoneType;
  FieldType = src->FieldType;
  Preferred = src->Preferred;
  FOrigin = src->FOrigin;
}

namespace {

// The object the pointer holds, made first when there is none.
template <class T, class... Args>
T* Made(std::unique_ptr<T>& object, Args... args) {
  // Arguments are forwarded only when the object is built; an existing object is returned
  // unchanged and the arguments are dropped.
  if (!object) object = std::make_unique<T>(args...);
  return object.get();
}

}  // namespace

TvAddress::TvAddress() = default;

TvAddress::~TvAddress() = default;

TStringList* TvAddress::MailingLabel() const {
  return Made(FMailingLabel);
}

// Passing the label already held does nothing, and passing null when no label was made keeps it
// unmade instead of creating an empty list.
void TvAddress::SetMailingLabel(const TStrings* Value) {
  if (Value == FMailingLabel.get()) return;
  if (!Value && !FMailingLabel) return;
  MailingLabel()->Clear();
  if (Value) FMailingLabel->AddStrings(*Value);
}

void TvAddress::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TvAddress*>(Source);
  if (!src || src == this) return;
  POBox = src->POBox;
  Number = src->Number;
  Street = src->Street;
  City = src->City;
  Region = src->Region;
  PostCode = src->PostCode;
  Country = src->Country;
  AddressType = src->AddressType;
  // The raw field is passed so copying does not make a label in the source; a source without one
  // clears this label if it exists.
  SetMailingLabel(src->FMailingLabel.get());
  Preferred = src->Preferred;
  FOrigin = src->FOrigin;
}

void TvGeoLocation::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TvGeoLocation*>(Source);
  if (!src) return;
  Latitude = src->Latitude;
  Longitude = src->Longitude;
}

void TvSocialItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TvSocialItem*>(Source);
  if (!src) return;
  URI = src->URI;
  Service = src->Service;
  User = src->User;
  FOrigin = src->FOrigin;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Copies the source's items into the target, made first when there is none; nothing to copy
// into no target changes nothing.
template <class C, class Source, class Make>
void CopyCollection(std::unique_ptr<C>& target, const Source* source, Make make) {
  // Assigning a collection to itself, or an empty or null source to a target that was never made,
  // changes nothing, so a contact without emails does not gain an empty collection.
  if (source == target.get() || (!target && (!source || source->Count() == 0))) return;
  if (!target) target = make();
  if (source)
    target->Assign(source);
  else
    target->Clear();
}

void CopyLines(std::unique_ptr<TStringList>& target, const TStrings* source) {
  // Same rule as CopyCollection, but the lines are cleared and appended rather than assigned.
  if (source == target.get() || (!target && (!source || source->Count() == 0))) return;
  if (!target) target = std::make_unique<TStringList>();
  target->Clear();
  if (source) target->AddStrings(*source);
}

// Reads two bytes little-endian, so bytes 0x42 then 0x4D give 0x4D42; the caller must ensure at +
// 1 is in range.
std::uint16_t Word(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

// Combines two little-endian words into a 32-bit value and reads bytes at through at + 3.
std::uint32_t Long(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(Word(b, at)) | static_cast<std::uint32_t>(Word(b, at + 2))
                                                       << 16;
}

}  // namespace

namespace internal {

std::unique_ptr<TGraphic> GraphicForBytes(const std::string& Bytes) {
  // Forty-four bytes is the least that lets the check at offset 40 read its four bytes, offsets 40
  // to 43; shorter data is never given a graphic.
  if (Bytes.size() < 44) return nullptr;
  // The first four rows decide alone: a match of their first word ends the search.
  switch (Word(Bytes, 0)) {
    case 0x4D42:
      return std::make_unique<TBitmap>();
    case 0xD8FF:
      return std::make_unique<TJPEGImage>();
    case 0x4949:
      return Word(Bytes, 2) == 0x002A ? std::make_unique<TWICImage>() : nullptr;
    case 0x4D4D:
      return Word(Bytes, 2) == 0x2A00 ? std::make_unique<TWICImage>() : nullptr;
    default:
      break;
  }
  // After the four word checks, the remaining tests run in order and the first match wins, so the
  // PNG signature is tried before the metafile, GIF and icon checks.
  if (Bytes.compare(0, 8, "\x89PNG\r\n\x1A\n", 8) == 0) return std::make_unique<TPngImage>();
  if (Long(Bytes, 0) == 0x9AC6CDD7u) return std::make_unique<TMetafile>();
  if (Long(Bytes, 0) == 1 && Long(Bytes, 40) == 0x464D4520u) return std::make_unique<TMetafile>();
  if (Bytes.compare(0, 3, "GIF") == 0) return std::make_unique<TGIFImage>();
  // This catch-all looks only at bytes 2 and 3, so it is tried last.
  if (Word(Bytes, 2) == 1) return std::make_unique<TIcon>();
  return nullptr;
}

bool IsPhotoLink(std::string_view Text) {
  return StartsText("http://", Text) || StartsText("https://", Text);
}

// Keeps only characters above the space and not DEL, so spaces, tabs, line breaks and other
// controls vanish while bytes of 0x80 and above stay.
void AppendData(std::string& Data, std::string_view Text) {
  for (const char c : Text)
    if (static_cast<unsigned char>(c) > ' ' && c != 0x7F) Data += c;
}

// Returns the offset just past the comma so the caller can cut the header; for
// "data:image/png;base64,AAAA" the comma is at 21 and the result is 22, and 0 means the value is
// not a base64 data URI.
std::size_t Base64DataUriHeader(std::string_view Value) {
  if (!StartsText("data:", Value)) return 0;
  const std::size_t comma = Value.find(',');
  if (comma == std::string_view::npos || !EndsText(";base64", Value.substr(0, comma))) return 0;
  return comma + 1;
}

bool IsPhotoLinkLine(const TContentLine& Line, bool Version40) {
  const TContentParam* value = Line.Param("VALUE");
  const std::string type = value ? UpperCase(value->Value) : std::string();
  // A version 4.0 line without an ENCODING parameter counts as a link even when it carries no URI
  // value type.
  return type == "URI" || type == "URL" || IsPhotoLink(Trim(Line.Value)) ||
         (Version40 && Line.Param("ENCODING") == nullptr);
}

}  // namespace internal

// ---------------------------------------------------------------------------------------------

TvContact::TvContact() = default;

TvContact::~TvContact() = default;

namespace {

using internal::TvContactAccess;

// A detail collection of the contact, made first when there is none; a contact that was
// read fills it from its stored lines the first time (each record keeps its origin).
template <class C>
C* Details(const TvContact& contact, std::unique_ptr<C>& collection, internal::TvOriginKind kind) {
  // The accessor is const, but the collection is owned by and built for the contact, so constness
  // is cast away.
  auto* owner = const_cast<TvContact*>(&contact);
  Made(collection, owner);
  std::uint8_t& unmade = TvContactAccess::Unmade(contact);
  const std::uint8_t bit = TvContactAccess::UnmadeBit(kind);
  if (!(unmade & bit)) return collection.get();
  // The bit is cleared before parsing, so a second call returns the same collection instead of
  // adding the stored records again.
  unmade &= static_cast<std::uint8_t>(~bit);
  const std::shared_ptr<internal::TvContactOrigin>& card = TvContactAccess::Origin(*owner);
  if (!card) return collection.get();
  for (internal::TvCardOrigin& o : card->Origins) {
    if (o.Kind != kind) continue;
    auto* record = collection->Add();
    internal::ReadDetail(o, *record);
    // The aliasing shared pointer keeps the whole card origin alive while pointing at this
    // record's own stored line.
    TvContactAccess::ItemOrigin(*record) = std::shared_ptr<internal::TvCardOrigin>(card, &o);
  }
  return collection.get();
}

// The category list or the note, made first when there is none; a contact that was read
// fills it from its stored lines the first time.
TStringList* Lines(const TvContact& contact, std::unique_ptr<TStringList>& list,
                   internal::TvOriginKind kind) {
  Made(list);
  // Unlike Details, only one stored property of the kind is read into the list.
  if (!TvContactAccess::IsUnmade(contact, kind)) return list.get();
  TvContactAccess::Unmade(contact) &= static_cast<std::uint8_t>(~TvContactAccess::UnmadeBit(kind));
  if (const internal::TvContactOrigin* card = TvContactAccess::Origin(contact))
    if (const internal::TvCardOrigin* o = card->Prop(kind)) internal::ReadLines(*o, *list);
  return list.get();
}

// A collection or list the caller sets: what was still to be made from the stored lines is
// dropped.
void Settled(const TvContact& contact, internal::TvOriginKind kind) {
  // Clearing the bit means a later getter will not add the stored lines on top of what the caller
  // set; for example SetEmails(nullptr) on a read contact drops its unread emails and leaves the
  // collection unmade.
  TvContactAccess::Unmade(contact) &= static_cast<std::uint8_t>(~TvContactAccess::UnmadeBit(kind));
}

}  // namespace

// The owner of the contact's collections is the contact, which a const accessor makes too.
TvEmailCollection* TvContact::Emails() const {
  // Each getter makes its collection on first use, so callers never receive null.
  return Details(*this, FEmails, internal::okEmail);
}
TvPhoneCollection* TvContact::PhoneNumbers() const {
  return Details(*this, FPhoneNumbers, internal::okPhone);
}
TvAddressCollection* TvContact::Addresses() const {
  return Details(*this, FAddresses, internal::okAddress);
}
TStringList* TvContact::Categories() const {
  return Lines(*this, FCategories, internal::okCategories);
}
TvGeoLocation* TvContact::GeoLocation() const {
  return Made(FGeoLocation);
}
TStringList* TvContact::Note() const {
  return Lines(*this, FNote, internal::okNote);
}
TPicture* TvContact::Photo() const {
  return Made(FPhoto);
}
TvSocialProfile* TvContact::SocialProfile() const {
  return Made(FSocialProfile, const_cast<TvContact*>(this));
}

void TvContact::SetEmails(const TvEmailCollection* Value) {
  // Setting null when nothing was made does not return here, so the stored lines are still dropped
  // by Settled.
  if (Value == FEmails.get() && Value) return;
  Settled(*this, internal::okEmail);
  CopyCollection(FEmails, Value, [this] { return std::make_unique<TvEmailCollection>(this); });
}
void TvContact::SetPhoneNumbers(const TvPhoneCollection* Value) {
  if (Value == FPhoneNumbers.get() && Value) return;
  Settled(*this, internal::okPhone);
  CopyCollection(FPhoneNumbers, Value,
                 [this] { return std::make_unique<TvPhoneCollection>(this); });
}
void TvContact::SetAddresses(const TvAddressCollection* Value) {
  if (Value == FAddresses.get() && Value) return;
  Settled(*this, internal::okAddress);
  CopyCollection(FAddresses, Value, [this] { return std::make_unique<TvAddressCollection>(this); });
}
void TvContact::SetSocialProfile(const TvSocialProfile* Value) {
  // The social profile has no stored lines, so no unmade bit is cleared.
  CopyCollection(FSocialProfile, Value, [this] { return std::make_unique<TvSocialProfile>(this); });
}
void TvContact::SetCategories(const TStrings* Value) {
  if (Value == FCategories.get() && Value) return;
  Settled(*this, internal::okCategories);
  CopyLines(FCategories, Value);
}
void TvContact::SetNote(const TStrings* Value) {
  if (Value == FNote.get() && Value) return;
  Settled(*this, internal::okNote);
  CopyLines(FNote, Value);
}

// Null zeroes an existing location rather than destroying it; with no location made it stays
// unmade.
void TvContact::SetGeoLocation(const TvGeoLocation* Value) {
  if (Value) {
    GeoLocation()->Assign(Value);
  } else if (FGeoLocation) {
    FGeoLocation->Latitude = 0;
    FGeoLocation->Longitude = 0;
  }
}

void TvContact::SetPhoto(const TPicture* Value) {
  // The picture is copied into this contact's own picture; null empties it after making one.
  if (Value == FPhoto.get()) return;
  Photo()->Assign(Value);
  const TGraphic* graphic = FPhoto->Graphic();
  if (!Value || !graphic) return;
  // Only JPEG, GIF and PNG graphics update PhotoType; any other graphic leaves the previous type
  // in place.
  if (dynamic_cast<const TJPEGImage*>(graphic))
    PhotoType = itJPEG;
  else if (dynamic_cast<const TGIFImage*>(graphic))
    PhotoType = itGIF;
  else if (dynamic_cast<const TPngImage*>(graphic))
    PhotoType = itPNG;
}

void TvContact::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TvContact*>(Source);
  if (!src || src == this) return;
  ID = src->ID;
  FirstName = src->FirstName;
  LastName = src->LastName;
  MiddleName = src->MiddleName;
  NamePrefix = src->NamePrefix;
  NameSuffix = src->NameSuffix;
  FullName = src->FullName;
  NickName = src->NickName;
  Company = src->Company;
  JobTitle = src->JobTitle;
  BirthDay = src->BirthDay;
  Profession = src->Profession;
  WebsiteURL = src->WebsiteURL;
  // The source's detail collections are made first: the copy holds its own records.
  const std::uint8_t unmade = TvContactAccess::Unmade(*src);
  // When a kind is still unmade in the source, its getter parses the stored lines so the copy gets
  // real records; otherwise the raw field is used so copying does not make empty collections in
  // the source.
  SetEmails(unmade & TvContactAccess::kUnmadeEmails ? src->Emails() : src->FEmails.get());
  SetPhoneNumbers(unmade & TvContactAccess::kUnmadePhones ? src->PhoneNumbers()
                                                           : src->FPhoneNumbers.get());
  SetAddresses(unmade & TvContactAccess::kUnmadeAddresses ? src->Addresses()
                                                           : src->FAddresses.get());
  // Versions are copied between the collections and the lists only in field order; no setter here
  // reads vCardVersion.
  vCardVersion = src->vCardVersion;
  SetCategories(unmade & TvContactAccess::kUnmadeCategories ? src->Categories()
                                                             : src->FCategories.get());
  SetGeoLocation(src->FGeoLocation.get());
  SetNote(unmade & TvContactAccess::kUnmadeNote ? src->Note() : src->FNote.get());
  Updated = src->Updated;
  this->Source = src->Source;
  // The photo as read goes with the picture: a photo in a format the picture does not decode
  // lives in the text alone.
  if (src->FPhoto || FPhoto) Photo()->Assign(src->FPhoto.get());
  FPhotoStr = src->FPhotoStr;
  PhotoURL = src->PhotoURL;
  PhotoEncoding = src->PhotoEncoding;
  PhotoType = src->PhotoType;
  SortString = src->SortString;
  TimeZone = src->TimeZone;
  ProdID = src->ProdID;
  SetSocialProfile(src->FSocialProfile.get());
  // The origin is shared with the source, not copied.
  FOrigin = src->FOrigin;
}

void TvContact::DecodePhoto() {
  // Emptying a picture that was never made needs none.
  const auto empty = [this] {
    if (FPhoto) FPhoto->SetGraphic(nullptr);
  };
  // Empty text empties the picture and leaves PhotoURL as it was.
  if (FPhotoStr.empty()) {
    empty();
    return;
  }
  const std::string text = Trim(FPhotoStr);
  // A link is moved to PhotoURL and the picture is emptied, with FPhotoStr still holding the link
  // text.
  if (internal::IsPhotoLink(text)) {
    empty();
    PhotoURL = text;
    return;
  }
  // Folded base64 is joined first: the decoder stops at the first character outside the
  // alphabet.
  std::string joined;
  for (const char c : text)
    if (static_cast<unsigned char>(c) > ' ') joined += c;
  const std::string bytes = Decode64(joined);
  if (bytes.empty()) {
    empty();
    return;
  }
  std::unique_ptr<TGraphic> graphic = internal::GraphicForBytes(bytes);
  // An unrecognised format leaves the picture as it was; the text stays in FPhotoStr.
  if (!graphic) return;
  graphic->SetBytes(bytes);
  Photo()->SetGraphic(graphic.get());
}

// Leaves FPhotoStr as it was when there is no picture or its graphic is empty, so a photo kept
// only as text survives.
void TvContact::EncodePhoto() {
  const TGraphic* graphic = FPhoto ? FPhoto->Graphic() : nullptr;
  if (!graphic || graphic->Empty()) return;
  FPhotoStr = Encode64(graphic->Bytes());
}

// ---------------------------------------------------------------------------------------------

TvContactsCollection::TvContactsCollection(TWexvCard* AOwner)
    : TCollectionOf<TvContact>(AOwner), FCard(AOwner) {}

// Reports the card given at construction as owner, which may be null.
TPersistent* TvContactsCollection::GetOwner() const {
  return FCard;
}

}  // namespace nephora
