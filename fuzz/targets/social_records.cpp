// The social services' record and list readers, each given every object of a reply (the
// reply itself and the objects it holds, breadth first, at most 256): Twitter's and
// Facebook's records, Flickr's photo, set, gallery and comment lists, LinkedIn's profile,
// company, job and search readers, Google Photos' media items and albums, Picasa's users,
// photos and albums and its photo feed reader (given the whole reply). Any text fills
// records or raises the library's own exception, nothing else.

#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "social/facebook/CloudFacebookRecords.h"
#include "social/flickr/CloudFlickrRecords_p.h"
#include "social/googlephotos/CloudCustomGooglePhotos.h"
#include "social/linkedin/CloudCustomLinkedIn.h"
#include "social/linkedin/CloudLinkedInReaders_p.h"
#include "social/picasa/CloudPicasaRecords.h"
#include "social/twitter/CloudTwitterRecords.h"

namespace {

using namespace nephora;
using fuzz::ObjectsOf;
using fuzz::Refused;

// LinkedIn's profile reader is a protected member of the component.
struct TLinkedInReader : linkedin::TWexCustomLinkedIn {
  using TWexCustomLinkedIn::ParseJSONProfile;
  using TWexCustomLinkedIn::TWexCustomLinkedIn;
};

void Twitter(const TJSONObject* O) {
  using namespace nephora::twitter;
  Refused([&] { TTwitterProfile().FromJSON(O); });
  Refused([&] { TTWitterStatus().FromJSON(O); });
  Refused([&] { TTwitterConfiguration().FromJSON(O); });
  Refused([&] { TTWitterDirectMessage().FromJSON(O); });
}

void Facebook(const TJSONObject* O) {
  using namespace nephora::facebook;
  Refused([&] { TFacebookObject().FromJSON(O); });
  Refused([&] { TFacebookProfile().FromJSON(O); });
  Refused([&] { TFacebookFeedItem().FromJSON(O); });
  Refused([&] { TFacebookAlbum().FromJSON(O); });
  Refused([&] { TFacebookPicture().FromJSON(O); });
  Refused([&] { TFacebookComment().FromJSON(O); });
  Refused([&] { TFacebookPage().FromJSON(O); });
  Refused([&] { TFacebookGroup().FromJSON(O); });
}

void Flickr(const TJSONObject* O) {
  using flickr::TFlickrComments, flickr::TFlickrGalleries, flickr::TFlickrPhotos,
      flickr::TFlickrSets;
  TFlickrPhotos photos;
  for (const char* object : {"photos", "photoset"})
    Refused([&] { flickr::internal::ReadPhotos(O, object, &photos, true, true, true); });
  TFlickrSets sets;
  Refused([&] { flickr::internal::ReadSets(O, &sets); });
  TFlickrGalleries galleries;
  Refused([&] { flickr::internal::ReadGalleries(O, &galleries); });
  TFlickrComments comments;
  Refused([&] { flickr::internal::ReadComments(O, comments); });
}

void LinkedIn(TLinkedInReader& Reader, const TJSONObject* O) {
  using namespace linkedin;
  Refused([&] {
    TLinkedInProfile profile;
    Reader.ParseJSONProfile(&profile, O);
  });
  Refused([&] {
    TLinkedInCompany company;
    linkedin::internal::ReadCompanyInfo(O, &company);
  });
  Refused([&] {
    TLinkedInJob job;
    linkedin::internal::ReadJobInfo(O, &job);
  });
  std::int32_t count = 0;
  Refused([&] {
    TPeopleResults people;
    linkedin::internal::ReadPeopleResults(NoSecretsHeld(), O, &people, count);
  });
  Refused([&] {
    TCompanyResults companies;
    linkedin::internal::ReadCompanyResults(NoSecretsHeld(), O, &companies, count);
  });
  Refused([&] {
    TJobResults jobs;
    linkedin::internal::ReadJobResults(NoSecretsHeld(), O, &jobs, count);
  });
}

void GooglePhotos(const TJSONObject* O) {
  Refused([&] { googlephotos::TGooglePhotosPhotos().Add()->FromJSON(O); });
  Refused([&] { googlephotos::TGooglePhotosAlbums(nullptr).Add()->FromJSON(O); });
}

void Picasa(const TJSONObject* O) {
  Refused([&] { picasa::TPicasaUser().FromJSON(O); });
  Refused([&] { picasa::TPicasaPhotos().Add()->FromJSON(O); });
  Refused([&] { picasa::TPicasaAlbums(nullptr).Add()->FromJSON(O); });
}

}  // namespace

NEPHORA_FUZZ_TARGET(social_records, "fuzz/seeds/social", "linkedin") {
  const std::unique_ptr<TJSONValue> reply = ParseJSONValue(Data);
  if (!reply) return;
  auto linkedIn = MakeComponent<TLinkedInReader>();
  picasa::TPicasaPhotos feed;
  Refused([&] { picasa::internal::ParseJSONPhotos(Data, &feed); });
  for (const TJSONObject* o : ObjectsOf(*reply)) {
    Twitter(o);
    Facebook(o);
    Flickr(o);
    LinkedIn(*linkedIn, o);
    GooglePhotos(o);
    Picasa(o);
  }
}
