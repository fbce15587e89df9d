/*
 * Fills the Picasa records from the JSON form of GData feeds, where each text sits under "$t" in
 * its member's object, and copies records into one another through Assign. The FromJSON methods
 * read only the members present, so a partial entry leaves the other fields as they were. The
 * internal feed helpers find a feed's entries and its "next" link and append photos page by page.
 * TPicasaAlbum::GetPhotos reaches back through its owning collection to the client's
 * ReadAlbumPhotos. PicasaPhotoSizeValue turns a TPicasaPhotoSize into the imgmax value.
 */
#include "social/picasa/CloudPicasaRecords.h"

#include <algorithm>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/SysUtils.h"
#include "social/picasa/CloudCustomPicasa.h"

namespace nephora::picasa {

namespace {

// The object under Key; nullptr when absent, EInvalidCast when it is no object.
const TJSONObject* PicasaObject(const TJSONObject* O, std::string_view Key) {
  // A null O short-circuits, so lookups can be nested, as in PicasaObject(PicasaObject(O,
  // "georss$where"), "gml$Point").
  return As<const TJSONObject>(O != nullptr ? O->GetValue(Key) : nullptr);
}

// The elements of the array under Key, each as an object (EInvalidCast for another value).
template <class F>
void ForEachPicasaElement(const TJSONObject* O, std::string_view Key, F&& Each) {
  const TJSONArray* items = GetJSONArrayMember(O, Key);
  for (int i = 0; i < GetArraySize(items); ++i) Each(As<const TJSONObject>(items->Items(i)));
}

// Sets Target to the text of Key when O holds that key.
void ReadPicasaText(const TJSONObject* O, std::string_view Key, std::string& Target) {
  // Presence is tested first so that an absent key keeps Target's earlier value instead of
  // clearing it. A present key whose value is no object raises from PicasaObject.
  if (O->GetValue(Key) != nullptr) Target = internal::PicasaText(O, Key);
}

void ReadPicasaDate(const TJSONObject* O, std::string_view Key, TDateTime& Target) {
  // The same rule holds for dates: an absent key keeps Target, and a present one is read as ISO
  // text.
  if (O->GetValue(Key) != nullptr) Target = IsoToDateTime(internal::PicasaText(O, Key));
}

// The "url" of the first element of the array Key inside "media$group".
bool ReadPicasaMediaUrl(const TJSONObject* O, std::string_view Key, std::string& Target) {
  const TJSONArray* items = GetJSONArrayMember(PicasaObject(O, "media$group"), Key);
  // An empty array answers false before any element is touched, and Target stays unchanged.
  if (GetArraySize(items) == 0) return false;
  Target = GetJSONText(As<const TJSONObject>(items->Items(0)), "url");
  return true;
}

// A "gml$pos" text: latitude and longitude written with "." and split at blanks. A text
// without two numbers is no position.
void ReadPicasaPosition(const std::string& Text, double& Latitude, double& Longitude) {
  std::vector<std::string> pieces;
  std::size_t pos = 0;
  // At most two blank-separated pieces are taken. pos moves past each piece, and find_first_of's
  // npos is clipped to the text's size so that the last piece runs to the end. Example: " 10.5
  // 20.25 " yields "10.5" and "20.25".
  while (pieces.size() < 2) {
    pos = Text.find_first_not_of(" \t\r\n", pos);
    if (pos == std::string::npos) break;
    const std::size_t end = std::min(Text.find_first_of(" \t\r\n", pos), Text.size());
    pieces.push_back(Text.substr(pos, end - pos));
    pos = end;
  }
  double lat = 0;
  double lon = 0;
  // Anything after the second piece is ignored, so "1 2 3" reads as (1, 2). A single piece, or one
  // that TryStrToFloat rejects, sets -1, -1, the same pair PicasaPhotoEntry takes as no position.
  if (pieces.size() == 2 && TryStrToFloat(pieces[0], lat) && TryStrToFloat(pieces[1], lon)) {
    Latitude = lat;
    Longitude = lon;
  } else {
    Latitude = -1;
    Longitude = -1;
  }
}

}  // namespace

std::string PicasaPhotoSizeValue(TPicasaPhotoSize Size) {
  static constexpr int sizes[] = {32,  48,  64,  72,  104,  144,  150,  160,  94,
                                  110, 128, 200, 220, 288,  320,  400,  512,  576,
                                  640, 720, 800, 912, 1024, 1152, 1280, 1440, 1600};
  // The enum value indexes sizes, which follows the registration order rather than rising size.
  // Example: ps94, index 8, gives "94u".
  const auto i = static_cast<std::size_t>(Size);
  // The table has 27 entries, so psOriginal (index 27) and any later value give "d".
  if (i >= std::size(sizes)) return "d";
  return std::to_string(sizes[i]) + "u";
}

std::string internal::PicasaText(const TJSONObject* O, std::string_view Key) {
  const TJSONObject* text = PicasaObject(O, Key);
  // An absent member gives an empty string.
  return text != nullptr ? GetJSONText(text, "$t") : std::string();
}

// --- Users and comments --------------------------------------------------------------------

void TPicasaUser::FromJSON(const TJSONObject* O) {
  // A null object leaves the user unchanged.
  if (O == nullptr) return;
  ReadPicasaText(O, "name", FullName);
  ReadPicasaText(O, "gphoto$nickname", NickName);
  ReadPicasaText(O, "gphoto$user", ID);
}

void TPicasaUser::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TPicasaUser*>(Source);
  // Any source that is not a TPicasaUser, nullptr included, and self-assignment leave the record
  // unchanged; the same guard opens every Assign here.
  if (src == nullptr || src == this) return;
  ID = src->ID;
  FullName = src->FullName;
  NickName = src->NickName;
}

TPicasaComment::TPicasaComment() : FAuthor(std::make_unique<TPicasaUser>()) {}

TPicasaComment::~TPicasaComment() = default;

void TPicasaComment::SetAuthor(const TPicasaUser* Value) {
  FAuthor->Assign(Value);
}

void TPicasaComment::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TPicasaComment*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  Title = src->Title;
  Text = src->Text;
  PublishDate = src->PublishDate;
  // The author is copied into this comment's own user record rather than shared with src.
  FAuthor->Assign(src->FAuthor.get());
}

std::string TPicasaComment::GetDisplayName() const {
  // Example: an untitled comment at index 3 shows "Item 3".
  return !Title.empty() ? Title : "Item " + IntToStr(Index());
}

// --- Photos --------------------------------------------------------------------------------

TPicasaPhoto::TPicasaPhoto()
    : FAuthor(std::make_unique<TPicasaUser>()),
      FTags(std::make_unique<TStringList>()),
      FComments(std::make_unique<TPicasaComments>()) {}

TPicasaPhoto::~TPicasaPhoto() = default;

void TPicasaPhoto::SetAuthor(const TPicasaUser* Value) {
  FAuthor->Assign(Value);
}

void TPicasaPhoto::SetTags(const TStrings* Value) {
  FTags->Assign(Value);
}

void TPicasaPhoto::SetComments(const TPicasaComments* Value) {
  FComments->Assign(Value);
}

void TPicasaPhoto::FromJSON(const TJSONObject* O) {
  if (O == nullptr) return;
  ReadPicasaText(O, "gphoto$id", ID);
  ReadPicasaText(O, "gphoto$albumid", AlbumID);
  // Each author element is read into the single Author record, so a later element overwrites the
  // members it holds.
  ForEachPicasaElement(O, "author", [this](const TJSONObject* A) { FAuthor->FromJSON(A); });
  // The entry's title is stored as FileName; UpdatePhoto writes FileName back as the title.
  ReadPicasaText(O, "title", FileName);
  ReadPicasaText(O, "summary", Summary);
  ReadPicasaDate(O, "updated", Updated);
  if (const TJSONObject* content = PicasaObject(O, "content"))
    ImageURL = GetJSONText(content, "src");
  ReadPicasaMediaUrl(O, "media$thumbnail", ThumbnailURL);
  // Tags are replaced from the keywords text only when the group holds that member; SetCommaText
  // splits the comma text that PicasaPhotoEntry writes.
  if (const TJSONObject* group = PicasaObject(O, "media$group");
      group != nullptr && group->GetValue("media$keywords") != nullptr)
    FTags->SetCommaText(internal::PicasaText(group, "media$keywords"));
  // The lookup is nested; a missing level yields nullptr, and the position is then left as it was.
  const TJSONObject* point = PicasaObject(PicasaObject(O, "georss$where"), "gml$Point");
  if (point != nullptr && point->GetValue("gml$pos") != nullptr)
    ReadPicasaPosition(internal::PicasaText(point, "gml$pos"), Latitude, Longitude);
}

void TPicasaPhoto::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TPicasaPhoto*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  FileName = src->FileName;
  Summary = src->Summary;
  ImageURL = src->ImageURL;
  // The comments are copied into this photo's own collection.
  FComments->Assign(src->FComments.get());
  Latitude = src->Latitude;
  Longitude = src->Longitude;
}

std::string TPicasaPhoto::GetDisplayName() const {
  return !Summary.empty() ? Summary : "Item " + IntToStr(Index());
}

TPicasaPhotos::TPicasaPhotos(TPicasaAlbum* AOwner) : TCollectionOf(AOwner) {}

// --- Albums --------------------------------------------------------------------------------

TPicasaAlbum::TPicasaAlbum() : FPhotos(std::make_unique<TPicasaPhotos>(this)) {}

TPicasaAlbum::~TPicasaAlbum() = default;

void TPicasaAlbum::SetPhotos(const TPicasaPhotos* Value) {
  FPhotos->Assign(Value);
}

void TPicasaAlbum::FromJSON(const TJSONObject* O) {
  if (O == nullptr) return;
  ReadPicasaText(O, "gphoto$id", ID);
  ReadPicasaText(O, "title", Title);
  ReadPicasaText(O, "summary", Summary);
  ReadPicasaDate(O, "updated", Updated);
  ReadPicasaMediaUrl(O, "media$content", ImageURL);
}

void TPicasaAlbum::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TPicasaAlbum*>(Source);
  if (src == nullptr || src == this) return;
  ID = src->ID;
  Title = src->Title;
  Summary = src->Summary;
  Updated = src->Updated;
  FPhotos->Assign(src->FPhotos.get());
  ImageURL = src->ImageURL;
}

std::string TPicasaAlbum::GetDisplayName() const {
  return !Summary.empty() ? Summary : "Item " + IntToStr(Index());
}

TPicasaPhotos* TPicasaAlbum::GetPhotos(const std::string& UserID) {
  // The album's collection is owned by the client, which CollectionOwnerAs recovers. The album, a
  // friend of the client, can then call the private ReadAlbumPhotos. An empty UserID means the
  // signed-in user.
  CollectionOwnerAs<TWexCustomPicasa, TPicasaAlbums>(this)->ReadAlbumPhotos(this, UserID);
  return FPhotos.get();
}

// --- The photo feed ------------------------------------------------------------------------

const TJSONObject* internal::PicasaNextLink(const TJSONObject* Feed) {
  const TJSONObject* next = nullptr;
  ForEachPicasaElement(Feed, "link", [&](const TJSONObject* Link) {
    // Only the first link whose rel is "next" is kept; later ones fail the next == nullptr test.
    if (next == nullptr && GetJSONText(Link, "rel") == "next") next = Link;
  });
  return next;
}

const TJSONArray* internal::PicasaFeedEntries(const TRpcReply& Page) {
  // A feed without entries leaves "entry" out.
  return ListingItems(Page, GetJSONObjectMember(Page.Object(), "feed"), "entry", laNoItems);
}

void internal::ReadPicasaPhotos(const TSecretMasker& Client, const TJSONArray* Entries,
                                TPicasaPhotos* Photos) {
  // ListingObjects checks that each element is an object and names "Picasa photo feed" when one is
  // not; Client supplies the masker for that message.
  for (const TJSONObject* entry : ListingObjects(Client, Entries, "Picasa photo feed"))
    Photos->Add()->FromJSON(entry);
}

std::string internal::ReadPicasaFeedPage(const TRpcReply& Page, TPicasaPhotos* Photos) {
  // The reply's own Masker() stands in for a client. The returned href is what PageThrough follows
  // next.
  ReadPicasaPhotos(Page.Masker(), PicasaFeedEntries(Page), Photos);
  return GetJSONText(PicasaNextLink(GetJSONObjectMember(Page.Object(), "feed")), "href");
}

bool internal::ParseJSONPhotos(std::string_view Text, TPicasaPhotos* Photos) {
  const std::unique_ptr<TJSONValue> value = ParseJSONValue(Text);
  const TJSONObject* feed =
      GetJSONObjectMember(dynamic_cast<const TJSONObject*>(value.get()), "feed");
  bool next = false;
  // Stored text, read by no component: only credential names to mask.
  FillWhole(NoSecretsHeld(), *Photos, [&] {
    // Text that does not parse to an object, or that has no "feed", adds no photos and leaves next
    // false.
    if (feed == nullptr) return;
    next = PicasaNextLink(feed) != nullptr;
    // "entry" is read with GetJSONArrayMember rather than PicasaFeedEntries, since there is no
    // reply to check.
    ReadPicasaPhotos(NoSecretsHeld(), GetJSONArrayMember(feed, "entry"), Photos);
  });
  // Answers only whether the feed has a next link, not whether any photos were read.
  return next;
}

}  // namespace nephora::picasa
