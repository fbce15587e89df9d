// Class registrations and published properties of the Google Photos records and client.

#include "platform/objects/Rtti.h"
#include "social/googlephotos/CloudCustomGooglePhotos.h"

namespace nephora::googlephotos {
namespace {

// Registers each record class, the collections and the client under a qualified name with its base
// class. The Property calls chained onto a registration publish its fields and events. TypeName,
// placed right after Created, names that property's type as TDateTime. Photos is published as a
// getter and setter pair, so reading it gives the album's owned collection and writing it copies
// through SetPhotos. The two collection classes get no properties. The array only exists so that
// these registrations run during static initialization; nothing reads it, hence the attribute.
[[maybe_unused]] const TClass* const GooglePhotosClasses[] = {
    RegisterClass<TGooglePhotosPhoto, TCollectionItem>("CloudCustomGooglePhotos.TGooglePhotosPhoto")
        .Property("ID", &TGooglePhotosPhoto::ID)
        .Property("AlbumID", &TGooglePhotosPhoto::AlbumID)
        .Property("FileName", &TGooglePhotosPhoto::FileName)
        .Property("Summary", &TGooglePhotosPhoto::Summary)
        .Property("Created", &TGooglePhotosPhoto::Created)
        .TypeName("TDateTime")
        .Property("ImageURL", &TGooglePhotosPhoto::ImageURL)
        .Property("Width", &TGooglePhotosPhoto::Width)
        .Property("Height", &TGooglePhotosPhoto::Height)
        .Property("MimeType", &TGooglePhotosPhoto::MimeType),
    RegisterClass<TGooglePhotosPhotos, TCollection>("CloudCustomGooglePhotos.TGooglePhotosPhotos"),
    RegisterClass<TGooglePhotosAlbum, TCollectionItem>("CloudCustomGooglePhotos.TGooglePhotosAlbum")
        .Property("ID", &TGooglePhotosAlbum::ID)
        .Property("Title", &TGooglePhotosAlbum::Title)
        .Property("Photos", &TGooglePhotosAlbum::Photos, &TGooglePhotosAlbum::SetPhotos)
        .Property("ImageURL", &TGooglePhotosAlbum::ImageURL)
        .Property("ItemsCount", &TGooglePhotosAlbum::ItemsCount)
        .Property("URL", &TGooglePhotosAlbum::URL),
    RegisterClass<TGooglePhotosAlbums, TCollection>("CloudCustomGooglePhotos.TGooglePhotosAlbums"),
    RegisterClass<TWexCustomGooglePhotos, TCloudGoogleWin>(
        "CloudCustomGooglePhotos.TWexCustomGooglePhotos")
        .Property("OnBeforeAddPhoto", &TWexCustomGooglePhotos::OnBeforeAddPhoto)
        .Property("OnAfterAddPhoto", &TWexCustomGooglePhotos::OnAfterAddPhoto)
        .Property("OnBeforeDownloadPhoto", &TWexCustomGooglePhotos::OnBeforeDownloadPhoto)
        .Property("OnAfterDownloadPhoto", &TWexCustomGooglePhotos::OnAfterDownloadPhoto),
};

}  // namespace
}  // namespace nephora::googlephotos
