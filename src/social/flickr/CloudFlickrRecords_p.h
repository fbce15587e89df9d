#pragma once
// Write access to the read-only members of the Flickr records, for the operations that
// fill them from replies (and for tests). Not part of the public API.

#include <string>

#include "social/flickr/CloudFlickrRecords.h"

namespace nephora {
class TJSONObject;
}

namespace nephora::flickr::internal {

struct TFlickrRecordAccess {
  static std::string& ID(TFlickrPhoto& R) { return R.FID; }
  static std::string& Secret(TFlickrPhoto& R) { return R.FSecret; }
  static std::string& Owner(TFlickrPhoto& R) { return R.FOwner; }
  static std::string& Server(TFlickrPhoto& R) { return R.FServer; }

  static std::string& ID(TFlickrSet& R) { return R.FID; }
  static std::string& Secret(TFlickrSet& R) { return R.FSecret; }
  static std::string& Server(TFlickrSet& R) { return R.FServer; }

  static std::string& ID(TFlickrGallery& R) { return R.FID; }
  static std::string& DateCreate(TFlickrGallery& R) { return R.FDateCreate; }
  static std::string& URL(TFlickrGallery& R) { return R.FURL; }
  static std::string& Owner(TFlickrGallery& R) { return R.FOwner; }

  static int& Width(TFlickrSize& R) { return R.FWidth; }
  static int& Height(TFlickrSize& R) { return R.FHeight; }
  static std::string& Size(TFlickrSize& R) { return R.FSize; }
  static std::string& URL(TFlickrSize& R) { return R.FURL; }
  static std::string& DownloadURL(TFlickrSize& R) { return R.FDownloadURL; }

  static std::string& Tag(TFlickrTag& R) { return R.FTag; }
  static std::string& Author(TFlickrTag& R) { return R.FAuthor; }
  static std::string& ID(TFlickrTag& R) { return R.FID; }

  static std::string& Tag(TFlickrComment& R) { return R.FTag; }
  static std::string& Author(TFlickrComment& R) { return R.FAuthor; }
  static std::string& AuthorName(TFlickrComment& R) { return R.FAuthorName; }
  static std::string& ID(TFlickrComment& R) { return R.FID; }
  static std::string& DateCreate(TFlickrComment& R) { return R.FDateCreate; }
};

/// Appends the comments of a reply's "comments" / "comment" array (the photo's and the
/// set's comment listings).
void ReadComments(const TJSONObject* Reply, TFlickrComments& Comments);

/// Appends the photos of the reply's Object / "photo" array (the photo stream's, a set's or
/// a gallery's listing) with the members named.
void ReadPhotos(const TJSONObject* R, const char* Object, TFlickrPhotos* Photos, bool Server,
                bool Owner, bool Title);
/// Appends the sets of a "photosets" / "photoset" listing.
void ReadSets(const TJSONObject* R, TFlickrSets* Sets);
/// Appends the galleries of a "galleries" / "gallery" listing.
void ReadGalleries(const TJSONObject* R, TFlickrGalleries* Galleries);

/// The set's and gallery's DownloadToFolder over their Photos.
void DownloadPhotosToFolder(TFlickrPhotos& Photos, const std::string& AFolder);

}  // namespace nephora::flickr::internal
