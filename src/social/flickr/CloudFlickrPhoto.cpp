// The reads and changes of one photo: sizes, information, tags, comments and location.

#include <memory>
#include <string>
#include <vector>

#include "platform/markup/Json.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "social/flickr/CloudCustomFlickr.h"
#include "social/flickr/CloudFlickrJson_p.h"
#include "social/flickr/CloudFlickrMethods_p.h"
#include "social/flickr/CloudFlickrRecords_p.h"

namespace nephora::flickr {

using internal::ForEachObject;
using internal::Text;
using Access = internal::TFlickrRecordAccess;
// A constexpr alias to ObjectMember, so Member(R, "x") returns nullptr when R is null or the
// member is not an object.
constexpr auto Member = internal::ObjectMember;

TWexCustomFlickr* TFlickrPhoto::Flickr() const {
  // A photo that sits in no TFlickrPhotos collection, or whose collection has no owner, has no
  // component, and its calls fail without a request.
  const auto* photos = dynamic_cast<const TFlickrPhotos*>(Collection());
  return photos == nullptr ? nullptr : photos->Owner();
}

namespace {

/// The parameters of a call for photo P: "photo_id" plus Extra.
std::unique_ptr<TStringList> PhotoParams(
    const TFlickrPhoto& P, std::initializer_list<std::pair<const char*, std::string>> Extra) {
  // photo_id always comes first, then Extra in the given order.
  auto params = std::make_unique<TStringList>();
  params->Add("photo_id=" + P.ID());
  for (const auto& [name, value] : Extra) params->Add(std::string(name) + "=" + value);
  return params;
}

/// The reply to AMethod for photo P ("photo_id" plus Extra), or nullptr without a request
/// when P has no ID or no component.
std::unique_ptr<TJSONObject> Call(const TFlickrPhoto& P, const TFlickrMethod& AMethod,
                                  std::initializer_list<std::pair<const char*, std::string>> Extra,
                                  TWexCustomFlickr* F) {
  // A missing component, an empty ID and a failed request all give nullptr, so callers cannot tell
  // them apart.
  if (F == nullptr || P.ID().empty()) return nullptr;
  return F->Perform(AMethod, PhotoParams(P, Extra).get());
}

// A single space keeps the parameter from being dropped for being empty.
std::string BlankWhenEmpty(const std::string& S) {
  return S.empty() ? std::string(" ") : S;
}

}  // namespace

// GetSizes, GetTags and GetComments all go through here, and the same guard clears the target list
// without sending a request.
bool TFlickrPhoto::FillPhotoListing(TCollection& Items, const TFlickrMethod& AMethod,
                                    TListingHolder Holder, std::string_view Array,
                                    const std::function<void(const TJSONObject*)>& Read) {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr || ID().empty()) {
    Items.Clear();
    return false;
  }
  return f->FillListing(Items, AMethod, PhotoParams(*this, {}).get(), Holder, Array, Read);
}

bool TFlickrPhoto::GetSizes() {
  return FillPhotoListing(
      *FSizes, internal::kPhotosGetSizes, [](const TJSONObject* R) { return Member(R, "sizes"); },
      "size",
      [this](const TJSONObject* R) {
        // Sizes are appended in reply order, and URLLargest and URLSmallest rely on that: the last
        // entry counts as largest and the first as smallest.
        ForEachObject(Member(R, "sizes"), "size", [&](const TJSONObject* o) {
          TFlickrSize* s = FSizes->Add();
          // A missing or non-numeric width or height becomes 0.
          Access::Width(*s) = StrToIntDef(Text(o, "width"), 0);
          Access::Height(*s) = StrToIntDef(Text(o, "height"), 0);
          Access::URL(*s) = Text(o, "url");
          Access::DownloadURL(*s) = Text(o, "source");
          // The label is stored as Size and is what FindSizeByLabel and Download match against.
          Access::Size(*s) = Text(o, "label");
        });
      });
}

bool TFlickrPhoto::GetInfo() {
  const auto r = Call(*this, internal::kPhotosGetInfo, {}, Flickr());
  if (r == nullptr) return false;
  const TJSONObject* photo = Member(r.get(), "photo");
  // Title and Description change only when the nested objects exist, and the result is true even
  // when "photo" is missing.
  if (const TJSONObject* t = Member(photo, "title")) Title = Text(t, "_content");
  if (const TJSONObject* d = Member(photo, "description")) Description = Text(d, "_content");
  return true;
}

bool TFlickrPhoto::GetTags() {
  return FillPhotoListing(
      *FTags, internal::kPhotosGetInfo,
      [](const TJSONObject* R) { return Member(Member(R, "photo"), "tags"); }, "tag",
      [this](const TJSONObject* R) {
        // Tag objects sit under photo.tags.tag in the getInfo reply; the tag text is the
        // "_content" member.
        ForEachObject(Member(Member(R, "photo"), "tags"), "tag", [&](const TJSONObject* o) {
          TFlickrTag* t = FTags->Add();
          Access::ID(*t) = Text(o, "id");
          Access::Author(*t) = Text(o, "author");
          t->Value = Text(o, "_content");
        });
      });
}

// Also used by TFlickrSet::GetComments; comments are appended in reply order.
void internal::ReadComments(const TJSONObject* Reply, TFlickrComments& Comments) {
  ForEachObject(Member(Reply, "comments"), "comment", [&](const TJSONObject* o) {
    TFlickrComment* c = Comments.Add();
    Access::ID(*c) = Text(o, "id");
    Access::Author(*c) = Text(o, "author");
    Access::AuthorName(*c) = Text(o, "authorname");
    Access::DateCreate(*c) = Text(o, "date_create");
    c->Value = Text(o, "_content");
  });
}

bool TFlickrPhoto::GetComments() {
  return FillPhotoListing(
      *FComments, internal::kPhotosCommentsGetList,
      [](const TJSONObject* R) { return Member(R, "comments"); }, "comment",
      [this](const TJSONObject* R) { internal::ReadComments(R, *FComments); });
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
  // Tag values are joined with single spaces, so tags "sun" and "sea" send "sun sea"; a list with
  // no tags sends an empty value.
  for (int i = 0; i < FTags->Count(); ++i) tags += (i == 0 ? "" : " ") + FTags->Items(i)->Value;
  return Call(*this, internal::kPhotosSetTags, {{"tags", tags}}, Flickr()) != nullptr;
}

TFlickrSize* TFlickrPhoto::FindSizeByLabel(const std::string& ASizeLabel) const {
  // The label comparison is case-insensitive, and the first match among the loaded sizes is
  // returned.
  for (int i = 0; i < FSizes->Count(); ++i)
    if (SameText(FSizes->Items(i)->Size(), ASizeLabel)) return FSizes->Items(i);
  return nullptr;
}

std::string TFlickrPhoto::URLLargest() {
  // Sizes are fetched only when none are loaded, and an empty string means they still could not be
  // obtained.
  if (FSizes->Count() == 0) GetSizes();
  return FSizes->Count() == 0 ? std::string() : FSizes->Items(FSizes->Count() - 1)->DownloadURL();
}

std::string TFlickrPhoto::URLSmallest() {
  if (FSizes->Count() == 0) GetSizes();
  return FSizes->Count() == 0 ? std::string() : FSizes->Items(0)->DownloadURL();
}

// --- downloads

std::string TFlickrPhoto::PhotoFileName() const {
  // The title is whatever the photo's owner typed: keep it to one name inside the folder.
  if (Title.empty() || Title == "." || Title == "..") return FID;
  std::string name = Title;
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return name;
}

bool TFlickrPhoto::DownloadPhoto(const std::string& AURL, const std::string& ATargetFile) {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr) return false;
  std::string target = ATargetFile;
  bool allow = true;
  // The hook may change the target file or veto the download. A veto returns false before any
  // request and skips the after-hook.
  f->DoBeforeDownloadPhoto(this, target, allow);
  if (!allow) return false;
  const bool ok = f->DownloadPhoto(target, AURL);
  // The after-hook fires whether or not the download succeeded.
  f->DoAfterDownloadPhoto(this, target);
  return ok;
}

namespace {

bool DownloadSize(TFlickrPhoto& P, const TFlickrSize* Size, const std::string& ATargetFile) {
  if (Size == nullptr) return false;
  // An empty target becomes the photo's file name plus ".jpg", with no folder in front.
  return P.DownloadPhoto(Size->DownloadURL(),
                         ATargetFile.empty() ? P.PhotoFileName() + ".jpg" : ATargetFile);
}

}  // namespace

bool TFlickrPhoto::DownloadLargest(const std::string& ATargetFile) {
  if (FSizes->Count() == 0) GetSizes();
  const int n = FSizes->Count();
  return DownloadSize(*this, n == 0 ? nullptr : FSizes->Items(n - 1), ATargetFile);
}

bool TFlickrPhoto::DownloadSmallest(const std::string& ATargetFile) {
  if (FSizes->Count() == 0) GetSizes();
  return DownloadSize(*this, FSizes->Count() == 0 ? nullptr : FSizes->Items(0), ATargetFile);
}

// Only sizes already loaded are searched; unlike DownloadLargest, this does not fetch them first.
bool TFlickrPhoto::Download(const std::string& ASize, const std::string& ATargetFile) {
  return DownloadSize(*this, FindSizeByLabel(ASize), ATargetFile);
}

bool TWexCustomFlickr::DownloadPhoto(const std::string& ATargetFile, const std::string& APhotoURL) {
  // HttpsGetFile is called with default core headers and a final argument of 0, and
  // DownloadSucceeded turns its result into the bool.
  return DownloadSucceeded(HttpsGetFile(APhotoURL, TCoreCloudHeaders(), ATargetFile, 0));
}

void internal::DownloadPhotosToFolder(TFlickrPhotos& Photos, const std::string& AFolder) {
  // The folder is created first, and a trailing delimiter is added so names can be appended
  // directly.
  ForceDirectories(AFolder);
  const std::string folder = IncludeTrailingPathDelimiter(AFolder);
  std::vector<std::string> used;
  for (int i = 0; i < Photos.Count(); ++i) {
    TFlickrPhoto* p = Photos.Items(i);
    std::string name = p->PhotoFileName();
    for (const std::string& earlier : used)
      if (SameText(earlier, name)) {
        // A name already used, compared case-insensitively, gets the collection index appended.
        // For example, two photos titled "Sun" at indexes 0 and 3 become "Sun.jpg" and
        // "Sun(3).jpg".
        name += "(" + IntToStr(i) + ")";
        break;
      }
    used.push_back(name);
    // DownloadLargest fetches sizes for any photo that has none loaded yet.
    p->DownloadLargest(folder + name + ".jpg");  // a failed download is skipped
  }
}

// Downloads only the photos already loaded into this set; call GetPhotos first to fill the list.
void TFlickrSet::DownloadToFolder(const std::string& AFolder) {
  internal::DownloadPhotosToFolder(*FPhotos, AFolder);
}

void TFlickrGallery::DownloadToFolder(const std::string& AFolder) {
  internal::DownloadPhotosToFolder(*FPhotos, AFolder);
}

}  // namespace nephora::flickr
