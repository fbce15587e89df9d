// Class registrations and published properties of the Flickr records, collections and logic
// component.

#include "platform/objects/Rtti.h"
#include "social/flickr/CloudCustomFlickr.h"

namespace nephora::flickr {
namespace {

// Registers every Flickr record, collection and the logic component, each with its base class, as
// elements of one array. All of them are registered when this file's statics are initialised, and
// the array is kept only for that side effect. Nested collections (Sizes, Tags, Comments, Photos)
// are published with a setter alongside the getter. The static_cast chooses the SetTags overload
// that takes a const TFlickrTags*. The collection classes publish no properties, and the component
// publishes only its four photo events.
[[maybe_unused]] const TClass* const FlickrClasses[] = {
    RegisterClass<TFlickrPhoto, TCollectionItem>("TFlickrPhoto")
        .Property("Tag", &TFlickrPhoto::Tag)
        .Property("ID", &TFlickrPhoto::ID)
        .Property("Secret", &TFlickrPhoto::Secret)
        .Property("Owner", &TFlickrPhoto::Owner)
        .Property("Sizes", &TFlickrPhoto::Sizes, &TFlickrPhoto::SetSizes)
        .Property("Title", &TFlickrPhoto::Title)
        .Property("Server", &TFlickrPhoto::Server)
        .Property("Latitude", &TFlickrPhoto::Latitude)
        .Property("Longitude", &TFlickrPhoto::Longitude)
        .Property("Description", &TFlickrPhoto::Description)
        .Property("Tags", &TFlickrPhoto::Tags,
                  static_cast<void (TFlickrPhoto::*)(const TFlickrTags*)>(&TFlickrPhoto::SetTags))
        .Property("Comments", &TFlickrPhoto::Comments, &TFlickrPhoto::SetComments),
    RegisterClass<TFlickrSet, TCollectionItem>("TFlickrSet")
        .Property("Tag", &TFlickrSet::Tag)
        .Property("Title", &TFlickrSet::Title)
        .Property("ID", &TFlickrSet::ID)
        .Property("Description", &TFlickrSet::Description)
        .Property("Primary", &TFlickrSet::Primary)
        .Property("Secret", &TFlickrSet::Secret)
        .Property("Server", &TFlickrSet::Server)
        .Property("Photos", &TFlickrSet::Photos, &TFlickrSet::SetPhotos)
        .Property("Comments", &TFlickrSet::Comments, &TFlickrSet::SetComments),
    RegisterClass<TFlickrGallery, TCollectionItem>("TFlickrGallery")
        .Property("Tag", &TFlickrGallery::Tag)
        .Property("Title", &TFlickrGallery::Title)
        .Property("ID", &TFlickrGallery::ID)
        .Property("DateCreate", &TFlickrGallery::DateCreate)
        .Property("Description", &TFlickrGallery::Description)
        .Property("URL", &TFlickrGallery::URL)
        .Property("Owner", &TFlickrGallery::Owner)
        .Property("Photos", &TFlickrGallery::Photos, &TFlickrGallery::SetPhotos),
    RegisterClass<TFlickrSize, TCollectionItem>("TFlickrSize")
        .Property("Width", &TFlickrSize::Width)
        .Property("Size", &TFlickrSize::Size)
        .Property("URL", &TFlickrSize::URL)
        .Property("Height", &TFlickrSize::Height)
        .Property("DownloadURL", &TFlickrSize::DownloadURL),
    RegisterClass<TFlickrTag, TCollectionItem>("TFlickrTag")
        .Property("Tag", &TFlickrTag::Tag)
        .Property("Author", &TFlickrTag::Author)
        .Property("ID", &TFlickrTag::ID)
        .Property("Value", &TFlickrTag::Value),
    RegisterClass<TFlickrComment, TCollectionItem>("TFlickrComment")
        .Property("Tag", &TFlickrComment::Tag)
        .Property("Author", &TFlickrComment::Author)
        .Property("Value", &TFlickrComment::Value)
        .Property("AuthorName", &TFlickrComment::AuthorName)
        .Property("ID", &TFlickrComment::ID)
        .Property("DateCreate", &TFlickrComment::DateCreate),
    RegisterClass<TFlickrPhotos, TCollection>("TFlickrPhotos"),
    RegisterClass<TFlickrSets, TCollection>("TFlickrSets"),
    RegisterClass<TFlickrGalleries, TCollection>("TFlickrGalleries"),
    RegisterClass<TFlickrSizes, TCollection>("TFlickrSizes"),
    RegisterClass<TFlickrTags, TCollection>("TFlickrTags"),
    RegisterClass<TFlickrComments, TCollection>("TFlickrComments"),
    RegisterClass<TWexCustomFlickr, TCloudBaseWin>("TWexCustomFlickr")
        .Property("OnBeforeAddPhoto", &TWexCustomFlickr::OnBeforeAddPhoto)
        .Property("OnAfterAddPhoto", &TWexCustomFlickr::OnAfterAddPhoto)
        .Property("OnBeforeDownloadPhoto", &TWexCustomFlickr::OnBeforeDownloadPhoto)
        .Property("OnAfterDownloadPhoto", &TWexCustomFlickr::OnAfterDownloadPhoto),
};

}  // namespace
}  // namespace nephora::flickr
