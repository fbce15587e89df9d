// Class registrations and published properties of the Picasa records and client.

#include "platform/objects/Rtti.h"
#include "social/picasa/CloudCustomPicasa.h"

namespace nephora::picasa {
namespace {

// Registers the names in enum order. PicasaPhotoSizeValue's table follows the same order, each
// name's index picking its number, so ps94 and ps110 sit after ps160 in both. psOriginal, the last
// name, lies past that table's end. The pointer is kept only so that the registration runs when
// the file's statics are set up.
[[maybe_unused]] const TTypeInfo* const PicasaPhotoSizeType = RegisterEnum<TPicasaPhotoSize>(
    "TPicasaPhotoSize", {"ps32",  "ps48",   "ps64",   "ps72",   "ps104",  "ps144",  "ps150",
                         "ps160", "ps94",   "ps110",  "ps128",  "ps200",  "ps220",  "ps288",
                         "ps320", "ps400",  "ps512",  "ps576",  "ps640",  "ps720",  "ps800",
                         "ps912", "ps1024", "ps1152", "ps1280", "ps1440", "ps1600", "psOriginal"});

// Registers each record and the client under a "CloudCustomPicasa."-qualified name with its
// published properties. The object-valued properties (Author, Tags, Comments, Photos) name a
// setter that copies through Assign into the owned object. MaxPhotoSize is given psOriginal as its
// default, and the client publishes only its four events.
[[maybe_unused]] const TClass* const PicasaClasses[] = {
    RegisterClass<TPicasaUser, TPersistent>("CloudCustomPicasa.TPicasaUser")
        .Property("ID", &TPicasaUser::ID)
        .Property("FullName", &TPicasaUser::FullName)
        .Property("NickName", &TPicasaUser::NickName),
    RegisterClass<TPicasaComment, TCollectionItem>("CloudCustomPicasa.TPicasaComment")
        .Property("ID", &TPicasaComment::ID)
        .Property("Title", &TPicasaComment::Title)
        .Property("Text", &TPicasaComment::Text)
        .Property("PublishDate", &TPicasaComment::PublishDate)
        .TypeName("TDateTime")
        .Property("Author", &TPicasaComment::Author, &TPicasaComment::SetAuthor),
    RegisterClass<TPicasaComments, TCollection>("CloudCustomPicasa.TPicasaComments"),
    RegisterClass<TPicasaPhoto, TCollectionItem>("CloudCustomPicasa.TPicasaPhoto")
        .Property("ID", &TPicasaPhoto::ID)
        .Property("AlbumID", &TPicasaPhoto::AlbumID)
        .Property("Author", &TPicasaPhoto::Author, &TPicasaPhoto::SetAuthor)
        .Property("FileName", &TPicasaPhoto::FileName)
        .Property("Summary", &TPicasaPhoto::Summary)
        .Property("Updated", &TPicasaPhoto::Updated)
        .TypeName("TDateTime")
        .Property("ImageURL", &TPicasaPhoto::ImageURL)
        .Property("ThumbnailURL", &TPicasaPhoto::ThumbnailURL)
        .Property("Tags", &TPicasaPhoto::Tags, &TPicasaPhoto::SetTags)
        .Property("Comments", &TPicasaPhoto::Comments, &TPicasaPhoto::SetComments)
        .Property("Latitude", &TPicasaPhoto::Latitude)
        .Property("Longitude", &TPicasaPhoto::Longitude),
    RegisterClass<TPicasaPhotos, TCollection>("CloudCustomPicasa.TPicasaPhotos"),
    RegisterClass<TPicasaAlbum, TCollectionItem>("CloudCustomPicasa.TPicasaAlbum")
        .Property("ID", &TPicasaAlbum::ID)
        .Property("Title", &TPicasaAlbum::Title)
        .Property("Summary", &TPicasaAlbum::Summary)
        .Property("Updated", &TPicasaAlbum::Updated)
        .TypeName("TDateTime")
        .Property("Photos", &TPicasaAlbum::Photos, &TPicasaAlbum::SetPhotos)
        .Property("MaxPhotoSize", &TPicasaAlbum::MaxPhotoSize)
        .Default(psOriginal)
        .Property("ImageURL", &TPicasaAlbum::ImageURL),
    RegisterClass<TPicasaAlbums, TCollection>("CloudCustomPicasa.TPicasaAlbums"),
    RegisterClass<TWexCustomPicasa, TCloudGoogleWin>("CloudCustomPicasa.TWexCustomPicasa")
        .Property("OnBeforeAddPhoto", &TWexCustomPicasa::OnBeforeAddPhoto)
        .Property("OnAfterAddPhoto", &TWexCustomPicasa::OnAfterAddPhoto)
        .Property("OnBeforeDownloadPhoto", &TWexCustomPicasa::OnBeforeDownloadPhoto)
        .Property("OnAfterDownloadPhoto", &TWexCustomPicasa::OnAfterDownloadPhoto),
};

}  // namespace
}  // namespace nephora::picasa
