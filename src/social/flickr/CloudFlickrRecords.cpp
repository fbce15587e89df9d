/*
 * Copies Flickr records and builds new items for the collections the component owns. Each Assign
 * copies only when Source has the same dynamic type. Nested collections are copied item by item
 * into the collections the target already owns, so the source and the target never share records.
 * Sets and galleries hand their component to their photo collection, which then reports it as its
 * Owner. The owned-collection template decides at compile time whether a new item is built with
 * the component pointer or with no arguments.
 */
#include "social/flickr/CloudFlickrRecords.h"

#include <type_traits>

#include "social/flickr/CloudCustomFlickr.h"

namespace nephora::flickr {

void TFlickrSize::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TFlickrSize*>(Source);
  // A nullptr or a record of another class is ignored without any error, and the target keeps
  // every value it had.
  if (s == nullptr) return;
  FWidth = s->FWidth;
  FHeight = s->FHeight;
  FURL = s->FURL;
  FSize = s->FSize;
}

void TFlickrTag::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TFlickrTag*>(Source);
  if (s == nullptr) return;
  FAuthor = s->FAuthor;
  Value = s->Value;
  FID = s->FID;
  FTag = s->FTag;
}

void TFlickrComment::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TFlickrComment*>(Source);
  if (s == nullptr) return;
  FAuthor = s->FAuthor;
  FAuthorName = s->FAuthorName;
  Value = s->Value;
  FID = s->FID;
  FTag = s->FTag;
}

TFlickrPhoto::TFlickrPhoto()
    : FSizes(std::make_unique<TFlickrSizes>()),
      FTags(std::make_unique<TFlickrTags>()),
      FComments(std::make_unique<TFlickrComments>()) {}

// Each reset destroys the collection and the records it holds, so pointers from Sizes(), Tags() or
// Comments() must not outlive the photo.
TFlickrPhoto::~TFlickrPhoto() {
  FComments.reset();
  FSizes.reset();
  FTags.reset();
}

// Copies into the existing collection, so a pointer got earlier from Sizes() stays valid; Value
// stays the caller's and is not adopted.
void TFlickrPhoto::SetSizes(const TFlickrSizes* Value) {
  FSizes->Assign(Value);
}
void TFlickrPhoto::SetTags(const TFlickrTags* Value) {
  FTags->Assign(Value);
}
void TFlickrPhoto::SetComments(const TFlickrComments* Value) {
  FComments->Assign(Value);
}

void TFlickrPhoto::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TFlickrPhoto*>(Source);
  if (s == nullptr) return;
  // Each nested collection is copied through its own Assign, which clears the target and then adds
  // one copied record per source record.
  FSizes->Assign(s->FSizes.get());
  FID = s->FID;
  FOwner = s->FOwner;
  FSecret = s->FSecret;
  FComments->Assign(s->FComments.get());
  FTags->Assign(s->FTags.get());
}

// With the default nullptr the photo collection has no Owner, and records it creates get no
// component either.
TFlickrSet::TFlickrSet(TWexCustomFlickr* AOwner)
    : FPhotos(std::make_unique<TFlickrPhotos>(AOwner)),
      FComments(std::make_unique<TFlickrComments>()) {}

TFlickrSet::~TFlickrSet() {
  FComments.reset();
  FPhotos.reset();
}

void TFlickrSet::SetPhotos(const TFlickrPhotos* Value) {
  FPhotos->Assign(Value);
}
void TFlickrSet::SetComments(const TFlickrComments* Value) {
  FComments->Assign(Value);
}

void TFlickrSet::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TFlickrSet*>(Source);
  if (s == nullptr) return;
  Title = s->Title;
  Description = s->Description;
  FID = s->FID;
  FServer = s->FServer;
  Primary = s->Primary;
  FSecret = s->FSecret;
  FPhotos->Assign(s->FPhotos.get());
  FComments->Assign(s->FComments.get());
}

TFlickrGallery::TFlickrGallery(TWexCustomFlickr* AOwner)
    : FPhotos(std::make_unique<TFlickrPhotos>(AOwner)) {}

TFlickrGallery::~TFlickrGallery() = default;

void TFlickrGallery::SetPhotos(const TFlickrPhotos* Value) {
  FPhotos->Assign(Value);
}

void TFlickrGallery::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TFlickrGallery*>(Source);
  if (s == nullptr) return;
  Title = s->Title;
  Description = s->Description;
  FID = s->FID;
  FDateCreate = s->FDateCreate;
  FURL = s->FURL;
  FOwner = s->FOwner;
}

// The component goes both to the base collection and to FFlickr, which CreateItem passes on to new
// records.
template <class Item>
TFlickrOwnedCollection<Item>::TFlickrOwnedCollection(TWexCustomFlickr* AOwner)
    : TFlickrCollectionOf<Item>(AOwner), FFlickr(AOwner) {}

template <class Item>
std::unique_ptr<TCollectionItem> TFlickrOwnedCollection<Item>::CreateItem() const {
  // TFlickrSet and TFlickrGallery accept the component, so their photo collections are made with
  // it; TFlickrPhoto has only a default constructor, so photos are built with no arguments.
  if constexpr (std::is_constructible_v<Item, TWexCustomFlickr*>)
    return std::make_unique<Item>(FFlickr);
  else
    return std::make_unique<Item>();
}

// The members are defined only here, so only these three item types can be used with this
// template.
template class TFlickrOwnedCollection<TFlickrPhoto>;
template class TFlickrOwnedCollection<TFlickrSet>;
template class TFlickrOwnedCollection<TFlickrGallery>;

}  // namespace nephora::flickr
