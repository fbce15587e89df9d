// The listings of the photo stream, sets and galleries, their creation and deletion, the
// lookups over what was loaded, and set and gallery membership.

#include <memory>
#include <string>

#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "social/flickr/CloudCustomFlickr.h"
#include "social/flickr/CloudFlickrJson_p.h"
#include "social/flickr/CloudFlickrMethods_p.h"
#include "social/flickr/CloudFlickrRecords_p.h"

namespace nephora::flickr {

namespace {

using internal::Content;
using internal::ForEachObject;
using internal::ObjectMember;
using internal::Text;
using Reply = std::unique_ptr<TJSONObject>;

/// The parameter list name=value, ... (empty values are left out by the call frame).
std::unique_ptr<TStringList> Params(
    std::initializer_list<std::pair<const char*, std::string>> Values) {
  // Keeps the order of Values, and a pair with an empty value still becomes "name=". Values are
  // joined as given, with no encoding at this step.
  auto list = std::make_unique<TStringList>();
  for (const auto& [name, value] : Values) list->Add(std::string(name) + "=" + value);
  return list;
}

// Linear scan that returns the first item Match accepts, or nullptr for an empty collection or no
// match. decltype only names the return type and never calls Items(0).
template <class Coll, class Pred>
auto FindIn(const Coll* C, Pred Match) -> decltype(C->Items(0)) {
  for (int i = 0; i < C->Count(); ++i)
    if (Match(*C->Items(i))) return C->Items(i);
  return nullptr;
}

/// Frees a record, which takes it out of its collection.
void Free(TCollectionItem* Item) {
  // After this, Item and every pointer to it are invalid, so callers must not touch the record
  // again.
  Item->Collection()->Delete(Item->Index());
}

}  // namespace

/// Appends the photos of the reply's Object / "photo" array to Photos with the members the
/// listing reads.
void internal::ReadPhotos(const TJSONObject* R, const char* Object, TFlickrPhotos* Photos,
                          bool Server, bool Owner, bool Title) {
  // Appends without clearing, and the flags choose the optional members. The stream reads all
  // three, sets skip the owner, and galleries read only the owner.
  ForEachObject(ObjectMember(R, Object), "photo", [&](const TJSONObject* o) {
    TFlickrPhoto* p = Photos->Add();
    internal::TFlickrRecordAccess::ID(*p) = Text(o, "id");
    internal::TFlickrRecordAccess::Secret(*p) = Text(o, "secret");
    if (Server) internal::TFlickrRecordAccess::Server(*p) = Text(o, "server");
    if (Owner) internal::TFlickrRecordAccess::Owner(*p) = Text(o, "owner");
    if (Title) p->Title = Text(o, "title");
  });
}

using Access = internal::TFlickrRecordAccess;

namespace {

/// AUserID, or the signed-in user when it is empty.
std::string UserOf(const TWexCustomFlickr& F, const std::string& AUserID) {
  // An empty AUserID falls back to the component's UserID.
  return AUserID.empty() ? F.UserID : AUserID;
}

}  // namespace

bool TWexCustomFlickr::GetPhotoStream(const std::string& AUserID) {
  // FillListing receives the holder lambda and the array name "photo". The Read lambda appends the
  // parsed photos to FPhotoStream.
  const auto params = Params({{"user_id", UserOf(*this, AUserID)}});
  return FillListing(
      *FPhotoStream, internal::kPeopleGetPhotos, params.get(),
      [](const TJSONObject* R) { return ObjectMember(R, "photos"); }, "photo",
      [this](const TJSONObject* R) {
        internal::ReadPhotos(R, "photos", FPhotoStream.get(), true, true, true);
      });
}

bool TWexCustomFlickr::GetPhotoStreamEx(const std::string& AUserID, int APage, int APerPage,
                                        int& APages, int& ATotalPhotos) {
  // Values outside 0..500 become 100. For example, 600 or -1 sends 100, while 0 and 500 are sent
  // as they are.
  const int perPage = APerPage >= 0 && APerPage <= 500 ? APerPage : 100;
  const auto params = Params({{"user_id", UserOf(*this, AUserID)},
                              {"page", IntToStr(APage)},
                              {"per_page", IntToStr(perPage)}});
  // Locals keep APages and ATotalPhotos untouched unless the listing succeeds.
  int pages = 0;
  int total = 0;
  if (!FillListing(
          *FPhotoStream, internal::kPeopleGetPhotos, params.get(),
          [](const TJSONObject* R) { return ObjectMember(R, "photos"); }, "photo",
          [&](const TJSONObject* R) {
            const TJSONObject* photos = ObjectMember(R, "photos");
            pages = StrToIntDef(Text(photos, "pages"), 0);
            total = StrToIntDef(Text(photos, "total"), 0);
            // A reply reporting 0 pages adds no photos, even if a "photo" array is present.
            if (pages != 0) internal::ReadPhotos(R, "photos", FPhotoStream.get(), true, true, true);
          }))
    return false;
  // Reached only when FillListing returned true; on false the caller's outputs keep their old
  // values.
  APages = pages;
  ATotalPhotos = total;
  return true;
}

bool TWexCustomFlickr::GetSets(const std::string& AUserID) {
  const auto params = Params({{"user_id", UserOf(*this, AUserID)}});
  return FillListing(
      *FSets, internal::kPhotosetsGetList, params.get(),
      [](const TJSONObject* R) { return ObjectMember(R, "photosets"); }, "photoset",
      [this](const TJSONObject* R) { internal::ReadSets(R, FSets.get()); });
}

// Title and description come from the "_content" member of nested objects, so a plain string
// member reads as empty.
void internal::ReadSets(const TJSONObject* R, TFlickrSets* Sets) {
  ForEachObject(ObjectMember(R, "photosets"), "photoset", [&](const TJSONObject* o) {
    TFlickrSet* s = Sets->Add();
    Access::ID(*s) = Text(o, "id");
    Access::Secret(*s) = Text(o, "secret");
    Access::Server(*s) = Text(o, "server");
    s->Primary = Text(o, "primary");
    s->Title = Content(o, "title");
    s->Description = Content(o, "description");
  });
}

bool TWexCustomFlickr::GetGalleries(const std::string& AUserID) {
  const auto params = Params({{"user_id", UserOf(*this, AUserID)}});
  return FillListing(
      *FGalleries, internal::kGalleriesGetList, params.get(),
      [](const TJSONObject* R) { return ObjectMember(R, "galleries"); }, "gallery",
      [this](const TJSONObject* R) { internal::ReadGalleries(R, FGalleries.get()); });
}

// Gallery records keep url, owner and date_create as the reply's text, unconverted.
void internal::ReadGalleries(const TJSONObject* R, TFlickrGalleries* Galleries) {
  ForEachObject(ObjectMember(R, "galleries"), "gallery", [&](const TJSONObject* o) {
    TFlickrGallery* g = Galleries->Add();
    Access::ID(*g) = Text(o, "id");
    Access::URL(*g) = Text(o, "url");
    Access::Owner(*g) = Text(o, "owner");
    Access::DateCreate(*g) = Text(o, "date_create");
    g->Title = Content(o, "title");
    g->Description = Content(o, "description");
  });
}

TFlickrSet* TWexCustomFlickr::CreateSet(const std::string& ATitle, const std::string& ADescription,
                                        const std::string& APrimaryPhotoID) {
  // Empty title, description or photo ID values are dropped by the call frame rather than sent
  // empty.
  const auto params = Params(
      {{"title", ATitle}, {"description", ADescription}, {"primary_photo_id", APrimaryPhotoID}});
  // o points into the reply that r owns, so it is read only while r is in scope.
  const Reply r = Perform(internal::kPhotosetsCreate, params.get());
  const TJSONObject* o = ObjectMember(r.get(), "photoset");
  // With no "photoset" object in the reply, nothing is added to FSets.
  if (o == nullptr) return nullptr;
  TFlickrSet* s = FSets->Add();
  // Only id, server and secret come from the reply; title, description and primary are taken from
  // the arguments.
  s->FID = Text(o, "id");
  s->FServer = Text(o, "server");
  s->FSecret = Text(o, "secret");
  s->Title = ATitle;
  s->Description = ADescription;
  s->Primary = APrimaryPhotoID;
  return s;
}

TFlickrGallery* TWexCustomFlickr::CreateGallery(const std::string& ATitle,
                                                const std::string& ADescription) {
  const auto params = Params({{"title", ATitle}, {"description", ADescription}});
  const Reply r = Perform(internal::kGalleriesCreate, params.get());
  // As in CreateSet, a missing "gallery" object returns nullptr and leaves FGalleries unchanged.
  const TJSONObject* o = ObjectMember(r.get(), "gallery");
  if (o == nullptr) return nullptr;
  TFlickrGallery* g = FGalleries->Add();
  g->FID = Text(o, "id");
  g->FURL = Text(o, "url");
  g->Title = ATitle;
  g->Description = ADescription;
  return g;
}

// Only sets already loaded into FSets can be removed; an unknown ID returns false without any
// request.
bool TWexCustomFlickr::RemoveSet(const std::string& ASetID) {
  TFlickrSet* s = FindSetByID(ASetID);
  return s != nullptr && s->Remove();
}

// The photo must already be loaded, and FindPhotoByID returns the first copy in the stream, then
// in the sets, then in the galleries. Only that one record is freed after the delete succeeds, so
// copies in other collections stay.
bool TWexCustomFlickr::RemovePhoto(const std::string& APhotoID) {
  TFlickrPhoto* p = FindPhotoByID(APhotoID);
  if (p == nullptr) return false;
  const auto params = Params({{"photo_id", p->FID}});
  // A failed request keeps the local record.
  if (Perform(internal::kPhotosDelete, params.get()) == nullptr) return false;
  Free(p);
  return true;
}

// Search order is the stream first, then each set in order, then each gallery.
TFlickrPhoto* TWexCustomFlickr::FindPhotoByID(const std::string& APhotoID) const {
  if (TFlickrPhoto* p = FindPhotoInStreamByID(APhotoID)) return p;
  if (TFlickrPhoto* p = FindPhotoInSetByID(APhotoID)) return p;
  return FindPhotoInGalleryByID(APhotoID);
}

namespace {
// The lambda keeps V by reference, so it is only valid while the argument lives; every use here
// passes it straight into FindIn.
auto HasID(const std::string& V) {
  return [&V](const auto& R) { return R.ID() == V; };
}
}  // namespace

TFlickrPhoto* TWexCustomFlickr::FindPhotoInStreamByID(const std::string& APhotoID) const {
  return FindIn(FPhotoStream.get(), HasID(APhotoID));
}
TFlickrPhoto* TWexCustomFlickr::FindPhotoInSetByID(const std::string& APhotoID) const {
  for (int i = 0; i < FSets->Count(); ++i)
    if (TFlickrPhoto* p = FSets->Items(i)->FindPhoto(APhotoID)) return p;
  return nullptr;
}
// Galleries have no FindPhoto of their own here, so each gallery's Photos() is scanned with
// FindIn.
TFlickrPhoto* TWexCustomFlickr::FindPhotoInGalleryByID(const std::string& APhotoID) const {
  for (int i = 0; i < FGalleries->Count(); ++i)
    if (TFlickrPhoto* p = FindIn(FGalleries->Items(i)->Photos(), HasID(APhotoID))) return p;
  return nullptr;
}
TFlickrSet* TWexCustomFlickr::FindSetByID(const std::string& ASetID) const {
  return FindIn(FSets.get(), HasID(ASetID));
}
TFlickrSet* TWexCustomFlickr::FindSetByTitle(const std::string& ASetTitle) const {
  // Returns the first set whose Title equals ASetTitle, so with duplicate titles only the earliest
  // loaded set is found.
  return FindIn(FSets.get(), [&](const TFlickrSet& S) { return S.Title == ASetTitle; });
}
TFlickrSet* TWexCustomFlickr::FindSetByDescription(const std::string& ASetDescription) const {
  return FindIn(FSets.get(), [&](const TFlickrSet& S) { return S.Description == ASetDescription; });
}
TFlickrGallery* TWexCustomFlickr::FindGalleryByID(const std::string& AGalleryID) const {
  return FindIn(FGalleries.get(), HasID(AGalleryID));
}
TFlickrGallery* TWexCustomFlickr::FindGalleryByTitle(const std::string& AGalleryTitle) const {
  return FindIn(FGalleries.get(),
                [&](const TFlickrGallery& G) { return G.Title == AGalleryTitle; });
}
TFlickrGallery* TWexCustomFlickr::FindGalleryByDescription(
    const std::string& AGalleryDescription) const {
  return FindIn(FGalleries.get(),
                [&](const TFlickrGallery& G) { return G.Description == AGalleryDescription; });
}

// --- sets

TWexCustomFlickr* TFlickrSet::Flickr() const {
  // A set reaches its component through its photo collection's owner; nullptr means every call
  // below returns failure without a request.
  return FPhotos->Owner();
}

// The set is deleted on the service first and only then freed locally.
bool TFlickrSet::Remove() {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr) return false;
  const auto params = Params({{"photoset_id", FID}});
  if (f->Perform(internal::kPhotosetsDelete, params.get()) == nullptr) return false;
  // Free destroys this record, so nothing after it may use a member.
  Free(this);
  return true;
}

// Without a component or a set ID the photo list is cleared and no request is made.
bool TFlickrSet::GetPhotos() {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr || FID.empty()) {
    FPhotos->Clear();
    return false;
  }
  const auto params = Params({{"photoset_id", FID}});
  return f->FillListing(
      *FPhotos, internal::kPhotosetsGetPhotos, params.get(),
      [](const TJSONObject* R) { return ObjectMember(R, "photoset"); }, "photo",
      [this](const TJSONObject* R) {
        // Set listings read server and title but not owner.
        internal::ReadPhotos(R, "photoset", FPhotos.get(), true, false, true);
      });
}

// Same guard as GetPhotos, applied to the comments list; ReadComments is the reader shared with
// photo comments.
bool TFlickrSet::GetComments() {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr || FID.empty()) {
    FComments->Clear();
    return false;
  }
  const auto params = Params({{"photoset_id", FID}});
  return f->FillListing(
      *FComments, internal::kPhotosetsCommentsGetList, params.get(),
      [](const TJSONObject* R) { return ObjectMember(R, "comments"); }, "comment",
      [this](const TJSONObject* R) { internal::ReadComments(R, *FComments); });
}

bool TFlickrSet::SetMeta() {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr) return false;
  // An empty description is sent as one space so the parameter is not dropped. Title is sent as it
  // is.
  const auto params =
      Params({{"photoset_id", FID},
              {"title", Title},
              {"description", Description.empty() ? std::string(" ") : Description}});
  return f->Perform(internal::kPhotosetsEditMeta, params.get()) != nullptr;
}

bool TFlickrSet::SetPrimaryPhoto() {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr) return false;
  // Sends the current Primary field; changing Primary alone sends nothing.
  const auto params = Params({{"photoset_id", FID}, {"photo_id", Primary}});
  return f->Perform(internal::kPhotosetsSetPrimaryPhoto, params.get()) != nullptr;
}

TFlickrPhoto* TFlickrSet::AddPhoto(const std::string& APhotoID, bool ACreate) {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr) return nullptr;
  const auto params = Params({{"photoset_id", FID}, {"photo_id", APhotoID}});
  // With ACreate false the result is nullptr even after a successful request, so nullptr does not
  // by itself mean failure.
  if (f->Perform(internal::kPhotosetsAddPhoto, params.get()) == nullptr || !ACreate) return nullptr;
  TFlickrPhoto* p = FPhotos->Add();
  // The new record holds only the ID; nothing else about the photo is read.
  Access::ID(*p) = APhotoID;
  return p;
}

// The photo is not put into FPhotos; the caller's record is returned on success.
TFlickrPhoto* TFlickrSet::AddPhoto(TFlickrPhoto* APhoto) {
  if (APhoto == nullptr) return nullptr;
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr) return nullptr;
  const auto params = Params({{"photoset_id", FID}, {"photo_id", APhoto->ID()}});
  // Only a request that got a reply added the photo.
  return f->Perform(internal::kPhotosetsAddPhoto, params.get()) != nullptr ? APhoto : nullptr;
}

bool TFlickrSet::RemovePhoto(const std::string& APhotoID) {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr) return false;
  const auto params = Params({{"photoset_id", FID}, {"photo_id", APhotoID}});
  // The service call comes first. If the photo is not in the loaded list, the result is false even
  // though the request succeeded.
  if (f->Perform(internal::kPhotosetsRemovePhoto, params.get()) == nullptr) return false;
  TFlickrPhoto* p = FindPhoto(APhotoID);
  if (p == nullptr) return false;
  Free(p);
  return true;
}

TFlickrPhoto* TFlickrSet::FindPhoto(const std::string& PhotoID) const {
  return FindIn(FPhotos.get(), HasID(PhotoID));
}

// --- galleries

TWexCustomFlickr* TFlickrGallery::Flickr() const {
  return FPhotos->Owner();
}

bool TFlickrGallery::GetPhotos() {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr || FID.empty()) {
    FPhotos->Clear();
    return false;
  }
  const auto params = Params({{"gallery_id", FID}});
  return f->FillListing(
      *FPhotos, internal::kGalleriesGetPhotos, params.get(),
      [](const TJSONObject* R) { return ObjectMember(R, "photos"); }, "photo",
      [this](const TJSONObject* R) {
        // Gallery listings read only owner, besides id and secret.
        internal::ReadPhotos(R, "photos", FPhotos.get(), false, true, false);
      });
}

TFlickrPhoto* TFlickrGallery::AddPhoto(const std::string& APhotoID, bool ACreate) {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr) return nullptr;
  const auto params = Params({{"gallery_id", FID}, {"photo_id", APhotoID}});
  const Reply r = f->Perform(internal::kGalleriesAddPhoto, params.get());
  // The local record is filled from the reply's "photo" object, not from APhotoID.
  const TJSONObject* o = ObjectMember(r.get(), "photo");
  if (!ACreate || o == nullptr) return nullptr;
  TFlickrPhoto* p = FPhotos->Add();
  Access::ID(*p) = Text(o, "id");
  Access::Owner(*p) = Text(o, "owner");
  Access::Secret(*p) = Text(o, "secret");
  return p;
}

TFlickrPhoto* TFlickrGallery::AddPhoto(TFlickrPhoto* APhoto) {
  if (APhoto == nullptr) return nullptr;
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr) return nullptr;
  const auto params = Params({{"gallery_id", FID}, {"photo_id", APhoto->ID()}});
  // Like the set overload, this leaves FPhotos unchanged.
  return f->Perform(internal::kGalleriesAddPhoto, params.get()) != nullptr ? APhoto : nullptr;
}

}  // namespace nephora::flickr
