/*
 * Lists each REST method the Flickr operations call as a constexpr TFlickrMethod: the method name,
 * a flag and a comma-separated list of parameter names. The flag is true for exactly the methods
 * that change data (create, delete, edit, add, remove, set) and false for the reads and the login
 * test. Callers pass these constants to Perform or FillListing with a TStringList of name=value
 * pairs matching the third field. For example, kPhotosetsAddPhoto's "photoset_id,photo_id" matches
 * the two pairs TFlickrSet::AddPhoto builds. kFlickrMethods collects all 23 descriptors, and the
 * host constants give the endpoints.
 */
#pragma once
// The REST methods the Flickr operations call, as data: name as sent (the two lower-case
// "getlist" names included), verb and parameters besides the fixed ones. Not part of the
// public API.

#include "social/flickr/CloudCustomFlickr.h"

namespace nephora::flickr::internal {

inline constexpr TFlickrMethod kTestLogin{"flickr.test.login", false, ""};
// page and per_page are only filled by GetPhotoStreamEx; GetPhotoStream sends just user_id.
inline constexpr TFlickrMethod kPeopleGetPhotos{"flickr.people.getPhotos", false,
                                                "user_id,page,per_page"};
inline constexpr TFlickrMethod kPhotosetsGetList{"flickr.photosets.getlist", false, "user_id"};
inline constexpr TFlickrMethod kGalleriesGetList{"flickr.galleries.getlist", false, "user_id"};
// CreateSet sends these three, and the call frame drops any that are empty.
inline constexpr TFlickrMethod kPhotosetsCreate{"flickr.photosets.create", true,
                                                "title,description,primary_photo_id"};
inline constexpr TFlickrMethod kGalleriesCreate{"flickr.galleries.create", true,
                                                "title,description"};
inline constexpr TFlickrMethod kPhotosetsDelete{"flickr.photosets.delete", true, "photoset_id"};
inline constexpr TFlickrMethod kPhotosetsGetPhotos{"flickr.photosets.getPhotos", false,
                                                   "photoset_id"};
inline constexpr TFlickrMethod kPhotosetsCommentsGetList{"flickr.photosets.comments.getList", false,
                                                         "photoset_id"};
// Both TFlickrSet::SetMeta and the listed names send a blank description as a single space.
inline constexpr TFlickrMethod kPhotosetsEditMeta{"flickr.photosets.editMeta", true,
                                                  "photoset_id,title,description"};
inline constexpr TFlickrMethod kPhotosetsSetPrimaryPhoto{"flickr.photosets.setPrimaryPhoto", true,
                                                         "photoset_id,photo_id"};
inline constexpr TFlickrMethod kPhotosetsAddPhoto{"flickr.photosets.addPhoto", true,
                                                  "photoset_id,photo_id"};
inline constexpr TFlickrMethod kPhotosetsRemovePhoto{"flickr.photosets.removePhoto", true,
                                                     "photoset_id,photo_id"};
inline constexpr TFlickrMethod kGalleriesGetPhotos{"flickr.galleries.getPhotos", false,
                                                   "gallery_id"};
inline constexpr TFlickrMethod kGalleriesAddPhoto{"flickr.galleries.addPhoto", true,
                                                  "gallery_id,photo_id"};
inline constexpr TFlickrMethod kPhotosDelete{"flickr.photos.delete", true, "photo_id"};
inline constexpr TFlickrMethod kPhotosGetSizes{"flickr.photos.getSizes", false, "photo_id"};
// Used twice: TFlickrPhoto::GetInfo reads title and description from it, and GetTags reads
// photo.tags from the same reply.
inline constexpr TFlickrMethod kPhotosGetInfo{"flickr.photos.getInfo", false, "photo_id"};
inline constexpr TFlickrMethod kPhotosCommentsGetList{"flickr.photos.comments.getList", false,
                                                      "photo_id"};
inline constexpr TFlickrMethod kPhotosGeoGetLocation{"flickr.photos.geo.getLocation", false,
                                                     "photo_id"};
// lat and lon are the photo's Latitude and Longitude formatted by FloatToStr.
inline constexpr TFlickrMethod kPhotosGeoSetLocation{"flickr.photos.geo.setLocation", true,
                                                     "photo_id,lat,lon"};
inline constexpr TFlickrMethod kPhotosSetMeta{"flickr.photos.setMeta", true,
                                              "photo_id,title,description"};
// tags carries all of a photo's tag values joined by single spaces.
inline constexpr TFlickrMethod kPhotosSetTags{"flickr.photos.setTags", true, "photo_id,tags"};

/// Every method above, in that order.
inline constexpr const TFlickrMethod* kFlickrMethods[] = {&kTestLogin,
                                                          &kPeopleGetPhotos,
                                                          &kPhotosetsGetList,
                                                          &kGalleriesGetList,
                                                          &kPhotosetsCreate,
                                                          &kGalleriesCreate,
                                                          &kPhotosetsDelete,
                                                          &kPhotosetsGetPhotos,
                                                          &kPhotosetsCommentsGetList,
                                                          &kPhotosetsEditMeta,
                                                          &kPhotosetsSetPrimaryPhoto,
                                                          &kPhotosetsAddPhoto,
                                                          &kPhotosetsRemovePhoto,
                                                          &kGalleriesGetPhotos,
                                                          &kGalleriesAddPhoto,
                                                          &kPhotosDelete,
                                                          &kPhotosGetSizes,
                                                          &kPhotosGetInfo,
                                                          &kPhotosCommentsGetList,
                                                          &kPhotosGeoGetLocation,
                                                          &kPhotosGeoSetLocation,
                                                          &kPhotosSetMeta,
                                                          &kPhotosSetTags};

/// The hosts: the REST endpoint, the uploads and the OAuth and logout pages.
inline constexpr const char* kFlickrAPIHost = "api.flickr.com";
// Holds the upload host, separate from the REST and web hosts.
inline constexpr const char* kFlickrUploadHost = "up.flickr.com";
// FlickrWebURL builds the OAuth request-token, authorize and access-token URLs and the logout page
// on this host.
inline constexpr const char* kFlickrWebHost = "www.flickr.com";
// The REST path is joined to the API host for every method above.
inline constexpr const char* kFlickrRestPath = "/services/rest";

}  // namespace nephora::flickr::internal
