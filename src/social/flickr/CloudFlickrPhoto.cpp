// The reads and changes of one photo: sizes, information, tags, comments and location.

#include <memory>
#include <string>

#include "platform/Json.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "social/flickr/CloudCustomFlickr.h"
#include "social/flickr/CloudFlickrJson_p.h"
#include "social/flickr/CloudFlickrMethods_p.h"
#include "social/flickr/CloudFlickrRecords_p.h"

namespace nephora::flickr {

using internal::ForEachObject;
using internal::Text;
using Access = internal::TFlickrRecordAccess;
constexpr auto Member = internal::ObjectMember;

TWexCustomFlickr* TFlickrPhoto::Flickr() const {
  const auto* photos = dynamic_cast<const TFlickrPhotos*>(Collection());
  return photos == nullptr ? nullptr : photos->Owner();
}

namespace {

/// The reply to AMethod for photo P ("photo_id" plus Extra), or nullptr without a request
/// when P has no ID or no component.
std::unique_ptr<TJSONObject> Call(const TFlickrPhoto& P, const TFlickrMethod& AMethod,
                                  std::initializer_list<std::pair<const char*, std::string>> Extra,
                                  TWexCustomFlickr* F) {
  if (F == nullptr || P.ID().empty()) return nullptr;
  TStringList params;
  params.Add("photo_id=" + P.ID());
  for (const auto& [name, value] : Extra) params.Add(std::string(name) + "=" + value);
  return F->Perform(AMethod, &params);
}

std::string BlankWhenEmpty(const std::string& S) {
  return S.empty() ? std::string(" ") : S;
}

}  // namespace

bool TFlickrPhoto::GetSizes() {
  FSizes->Clear();
  const auto r = Call(*this, internal::kPhotosGetSizes, {}, Flickr());
  if (r == nullptr) return false;
  ForEachObject(Member(r.get(), "sizes"), "size", [&](const TJSONObject* o) {
    TFlickrSize* s = FSizes->Add();
    Access::Width(*s) = StrToIntDef(Text(o, "width"), 0);
    Access::Height(*s) = StrToIntDef(Text(o, "height"), 0);
    Access::URL(*s) = Text(o, "url");
    Access::DownloadURL(*s) = Text(o, "source");
    Access::Size(*s) = Text(o, "label");
  });
  return true;
}

bool TFlickrPhoto::GetInfo() {
  const auto r = Call(*this, internal::kPhotosGetInfo, {}, Flickr());
  if (r == nullptr) return false;
  const TJSONObject* photo = Member(r.get(), "photo");
  if (const TJSONObject* t = Member(photo, "title")) Title = Text(t, "_content");
  if (const TJSONObject* d = Member(photo, "description")) Description = Text(d, "_content");
  return true;
}

bool TFlickrPhoto::GetTags() {
  FTags->Clear();
  const auto r = Call(*this, internal::kPhotosGetInfo, {}, Flickr());
  if (r == nullptr) return false;
  ForEachObject(Member(Member(r.get(), "photo"), "tags"), "tag", [&](const TJSONObject* o) {
    TFlickrTag* t = FTags->Add();
    Access::ID(*t) = Text(o, "id");
    Access::Author(*t) = Text(o, "author");
    t->Value = Text(o, "_content");
  });
  return true;
}

bool TFlickrPhoto::GetComments() {
  FComments->Clear();
  const auto r = Call(*this, internal::kPhotosCommentsGetList, {}, Flickr());
  if (r == nullptr) return false;
  ForEachObject(Member(r.get(), "comments"), "comment", [&](const TJSONObject* o) {
    TFlickrComment* c = FComments->Add();
    Access::ID(*c) = Text(o, "id");
    Access::Author(*c) = Text(o, "author");
    Access::AuthorName(*c) = Text(o, "authorname");
    Access::DateCreate(*c) = Text(o, "date_create");
    c->Value = Text(o, "_content");
  });
  return true;
}

bool TFlickrPhoto::GetGeoLocation() {
  const auto r = Call(*this, internal::kPhotosGeoGetLocation, {}, Flickr());
  if (r == nullptr) return false;
  if (const TJSONObject* at = Member(Member(r.get(), "photo"), "location")) {
    // The service writes "." whatever the process settings; the invariant reading raises
    // EConvertError for a text that is not a number.
    const double lat = StrToFloat(Text(at, "latitude"));
    const double lon = StrToFloat(Text(at, "longitude"));
    Latitude = lat;
    Longitude = lon;
  }
  return true;
}

bool TFlickrPhoto::SetGeoLocation() {
  return Call(*this, internal::kPhotosGeoSetLocation,
              {{"lat", FloatToStr(Latitude)}, {"lon", FloatToStr(Longitude)}}, Flickr()) != nullptr;
}

bool TFlickrPhoto::SetMeta() {
  return Call(*this, internal::kPhotosSetMeta,
              {{"title", BlankWhenEmpty(Title)}, {"description", BlankWhenEmpty(Description)}},
              Flickr()) != nullptr;
}

bool TFlickrPhoto::SetTags() {
  std::string tags;
  for (int i = 0; i < FTags->Count(); ++i) tags += (i == 0 ? "" : " ") + FTags->Items(i)->Value;
  return Call(*this, internal::kPhotosSetTags, {{"tags", tags}}, Flickr()) != nullptr;
}

TFlickrSize* TFlickrPhoto::FindSizeByLabel(const std::string& ASizeLabel) const {
  for (int i = 0; i < FSizes->Count(); ++i)
    if (SameText(FSizes->Items(i)->Size(), ASizeLabel)) return FSizes->Items(i);
  return nullptr;
}

std::string TFlickrPhoto::URLLargest() {
  if (FSizes->Count() == 0) GetSizes();
  return FSizes->Count() == 0 ? std::string() : FSizes->Items(FSizes->Count() - 1)->DownloadURL();
}

std::string TFlickrPhoto::URLSmallest() {
  if (FSizes->Count() == 0) GetSizes();
  return FSizes->Count() == 0 ? std::string() : FSizes->Items(0)->DownloadURL();
}

}  // namespace nephora::flickr
