// The social services' record and list readers, each given every object of a reply (the
// reply itself and the objects it holds, breadth first, at most 256): Twitter's and
// Facebook's records, Flickr's photo, set, gallery and comment lists, LinkedIn's profile,
// company, job and search readers. Any text fills records or raises the library's own
// exception, nothing else.

#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "platform/Exceptions.h"
#include "platform/Json.h"
#include "social/facebook/CloudFacebookRecords.h"
#include "social/flickr/CloudFlickrRecords_p.h"
#include "social/linkedin/CloudCustomLinkedIn.h"
#include "social/linkedin/CloudLinkedInReaders_p.h"
#include "social/twitter/CloudTwitterRecords.h"

namespace {

using namespace nephora;

// LinkedIn's profile reader is a protected member of the component.
struct TLinkedInReader : linkedin::TWexCustomLinkedIn {
  using TWexCustomLinkedIn::TWexCustomLinkedIn;
  using TWexCustomLinkedIn::ParseJSONProfile;
};

std::vector<const TJSONObject*> ObjectsOf(const TJSONValue& Root) {
  std::vector<const TJSONValue*> queue{&Root};
  std::vector<const TJSONObject*> objects;
  for (std::size_t at = 0; at < queue.size() && objects.size() < 256; ++at) {
    if (const auto* o = dynamic_cast<const TJSONObject*>(queue[at])) {
      objects.push_back(o);
      for (int i = 0; i < o->Count(); ++i) queue.push_back(o->Pairs(i)->JsonValue());
    } else if (const auto* a = dynamic_cast<const TJSONArray*>(queue[at])) {
      for (int i = 0; i < a->Count(); ++i) queue.push_back(a->Items(i));
    }
  }
  return objects;
}

template <class F>
void Read(F&& f) {
  try {
    f();
  } catch (const Exception&) {
  }
}

void Twitter(const TJSONObject* O) {
  using namespace nephora::twitter;
  Read([&] { TTwitterProfile().FromJSON(O); });
  Read([&] { TTWitterStatus().FromJSON(O); });
  Read([&] { TTwitterConfiguration().FromJSON(O); });
  Read([&] { TTWitterDirectMessage().FromJSON(O); });
}

void Facebook(const TJSONObject* O) {
  using namespace nephora::facebook;
  Read([&] { TFacebookObject().FromJSON(O); });
  Read([&] { TFacebookProfile().FromJSON(O); });
  Read([&] { TFacebookFeedItem().FromJSON(O); });
  Read([&] { TFacebookAlbum().FromJSON(O); });
  Read([&] { TFacebookPicture().FromJSON(O); });
  Read([&] { TFacebookComment().FromJSON(O); });
  Read([&] { TFacebookPage().FromJSON(O); });
  Read([&] { TFacebookGroup().FromJSON(O); });
}

void Flickr(const TJSONObject* O) {
  using flickr::TFlickrComments, flickr::TFlickrGalleries, flickr::TFlickrPhotos,
      flickr::TFlickrSets;
  TFlickrPhotos photos;
  for (const char* object : {"photos", "photoset"})
    Read([&] { flickr::internal::ReadPhotos(O, object, &photos, true, true, true); });
  TFlickrSets sets;
  Read([&] { flickr::internal::ReadSets(O, &sets); });
  TFlickrGalleries galleries;
  Read([&] { flickr::internal::ReadGalleries(O, &galleries); });
  TFlickrComments comments;
  Read([&] { flickr::internal::ReadComments(O, comments); });
}

void LinkedIn(TLinkedInReader& Reader, const TJSONObject* O) {
  using namespace linkedin;
  Read([&] {
    TLinkedInProfile profile;
    Reader.ParseJSONProfile(&profile, O);
  });
  Read([&] {
    TLinkedInCompany company;
    linkedin::internal::ReadCompanyInfo(O, &company);
  });
  Read([&] {
    TLinkedInJob job;
    linkedin::internal::ReadJobInfo(O, &job);
  });
  std::int32_t count = 0;
  Read([&] {
    TPeopleResults people;
    linkedin::internal::ReadPeopleResults(O, &people, count);
  });
  Read([&] {
    TCompanyResults companies;
    linkedin::internal::ReadCompanyResults(O, &companies, count);
  });
  Read([&] {
    TJobResults jobs;
    linkedin::internal::ReadJobResults(O, &jobs, count);
  });
}

}  // namespace

NEPHORA_FUZZ_TARGET(social_records, "fuzz/seeds/social", "linkedin") {
  const std::unique_ptr<TJSONValue> reply = ParseJSONValue(Data);
  if (!reply) return;
  auto linkedIn = MakeComponent<TLinkedInReader>();
  for (const TJSONObject* o : ObjectsOf(*reply)) {
    Twitter(o);
    Facebook(o);
    Flickr(o);
    LinkedIn(*linkedIn, o);
  }
}
