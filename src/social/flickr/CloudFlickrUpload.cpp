// Uploading a photo into the stream and replacing a photo's image: multipart POSTs to the
// upload host, signed in the Authorization header only.

#include <string>

#include "core/base/CloudUpload.h"
#include "platform/objects/StringList.h"
#include "platform/system/Files.h"
#include "social/flickr/CloudCustomFlickr.h"
#include "social/flickr/CloudFlickrMethods_p.h"
#include "social/flickr/CloudFlickrRecords_p.h"

namespace nephora::flickr {

namespace {

// The file part's header: field "photo", the file name without its folder, and a generic binary
// content type.
std::string PhotoPart(const std::string& AFileName) {
  return FormDataPartHeader("photo", ExtractFileName(AFileName), "application/octet-stream");
}

/// The text between the first "<photoid>" and the first "</photoid>" after it.
std::string PhotoIDOf(const std::string& Reply) {
  // Both tags are needed: "<rsp><photoid>123</photoid></rsp>" gives "123", while "<photoid>123"
  // with no closing tag gives empty text.
  const std::string open = "<photoid>";
  const std::size_t at = Reply.find(open);
  if (at == std::string::npos) return {};
  const std::size_t from = at + open.size();
  const std::size_t to = Reply.find("</photoid>", from);
  return to == std::string::npos ? std::string() : Reply.substr(from, to - from);
}

}  // namespace

// Form is copied into the request, so adding the file header does not change the caller's form.
// ASigned lists only the fields the signature covers, and the function returns the reply body as
// text.
std::string TWexCustomFlickr::PostPhotoFile(const std::string& APath, const TOAuthParams& ASigned,
                                            const TMultipartForm& Form,
                                            const std::string& AFileName) {
  TRpcUpload upload;
  upload.Url = std::string("https://") + internal::kFlickrUploadHost + APath;
  upload.Command = hcPostMultiPart;
  upload.FileName = AFileName;
  upload.Form = Form;
  upload.Form.FileHeader(PhotoPart(AFileName));
  upload.SignedFields = ASigned;
  return Rpc(o1Header).Upload(std::move(upload)).Text;
}

TFlickrPhoto* TWexCustomFlickr::UploadPhotoToStream(const std::string& AFileName,
                                                    const std::string& ATitle,
                                                    const std::string& ADescription) {
  std::string file = AFileName;  // the before-event may name another file
  bool allow = true;
  // The event may rename file or clear allow; when it refuses, nothing is uploaded and the
  // after-event does not fire.
  DoBeforeAddPhoto(file, allow);
  if (!allow) return nullptr;
  // The signature covers the texts as the parts carry them.
  TOAuthParams signedParams;
  TMultipartForm form;
  // Empty texts are neither signed nor sent.
  if (!ATitle.empty()) signedParams.emplace_back("title", URLEncode(ATitle));
  if (!ADescription.empty()) signedParams.emplace_back("description", URLEncode(ADescription));
  // Every signed pair also goes into the form, so the parts carry exactly what was signed.
  for (const auto& [name, value] : signedParams) form.Field(name, value);
  // An empty id means the reply had no complete photoid element; then no record is added, and
  // nullptr is passed to the after-event.
  const std::string id = PhotoIDOf(PostPhotoFile("/services/upload/", signedParams, form, file));
  TFlickrPhoto* photo = nullptr;
  if (!id.empty()) {
    // The record is appended to the component's photo stream and filled from the arguments, not
    // from the service's reply.
    photo = FPhotoStream->Add();
    photo->FID = id;
    if (!ATitle.empty()) {
      photo->Title = ATitle;
    } else {
      // The file name without its folder and the first occurrence of its extension.
      std::string title = ExtractFileName(file);
      // For "c:/img/beach.jpg" the title is "beach.jpg" and ext is ".jpg", giving "beach"; for
      // "a.jpg.jpg" the first ".jpg" is removed, giving "a.jpg".
      const std::string ext = ExtractFileExt(title);
      if (const std::size_t at = ext.empty() ? std::string::npos : title.find(ext);
          at != std::string::npos)
        title.erase(at, ext.size());
      photo->Title = title;
    }
    photo->Description = ADescription;
  }
  // Fires after a failed upload too, with nullptr as the photo.
  DoAfterAddPhoto(file, photo);
  return photo;
}

bool TWexCustomFlickr::ReplacePhoto(const std::string& AFileName, const std::string& PhotoID) {
  // The signature covers the text that travels in the part, as for the upload's title.
  const std::string id = URLEncode(PhotoID);
  // True when the reply contains "<photoid"; no photo record is changed.
  return PostPhotoFile("/services/replace/", {{"photo_id", id}},
                       TMultipartForm().Field("photo_id", id), AFileName)
             .find("<photoid") != std::string::npos;
}

TFlickrPhoto* TFlickrSet::AddAndUploadPhoto(const std::string& AFileName, const std::string& ATitle,
                                            const std::string& ADescription) {
  TWexCustomFlickr* f = Flickr();
  if (f == nullptr) return nullptr;
  const TFlickrPhoto* uploaded = f->UploadPhotoToStream(AFileName, ATitle, ADescription);
  // The stream gets its record from the upload, and AddPhoto with ACreate appends a second record
  // with the same ID to this set's Photos.
  return uploaded == nullptr ? nullptr : AddPhoto(uploaded->ID(), true);
}

void TFlickrSet::AddFolder(const std::string& AFolder) {
  // dir is the mask's folder, put in front of each name the search returns.
  const std::string dir = ExtractFilePath(AFolder);
  for (const std::string& name : FindMaskedFiles(AFolder)) AddAndUploadPhoto(dir + name, "", "");
}

TFlickrSet* TWexCustomFlickr::AddPhotoToSet(const std::string& AFileName, const std::string& ATitle,
                                            const std::string& ADescription) {
  // The set list is refreshed before the title lookup. A set found by title is returned whether or
  // not the upload succeeded; a new set is created only after a successful upload, from the new
  // photo's ID.
  TFlickrPhoto* photo = UploadPhotoToStream(AFileName, "", "");
  GetSets("");
  if (TFlickrSet* set = FindSetByTitle(ATitle)) {
    set->AddPhoto(photo);
    return set;
  }
  return photo == nullptr ? nullptr : CreateSet(ATitle, ADescription, photo->ID());
}

TFlickrSet* TWexCustomFlickr::AddFolderToSet(const std::string& AFolder, const std::string& ATitle,
                                             const std::string& ADescription) {
  const std::string dir = ExtractFilePath(AFolder);
  const std::vector<std::string> names = FindMaskedFiles(AFolder);
  // When no file matches, no set is looked up or created.
  if (names.empty()) return nullptr;
  // The first file decides the set, found or created; when no set comes back, the remaining files
  // are not uploaded.
  TFlickrSet* set = AddPhotoToSet(dir + names[0], ATitle, ADescription);
  if (set != nullptr)
    for (std::size_t i = 1; i < names.size(); ++i) set->AddAndUploadPhoto(dir + names[i], "", "");
  return set;
}

}  // namespace nephora::flickr
