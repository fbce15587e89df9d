#pragma once
// The Flickr service: its records (CloudFlickrRecords.h) and the logic component without the
// sign-in, with the signed call frame every REST method goes through.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudBaseWin.h"
#include "social/flickr/CloudFlickrRecords.h"

namespace nephora {
class TJSONObject;
class TJSONValue;
class TStrings;
}  // namespace nephora

namespace nephora::flickr {

/// The reply test: true for a JSON object with a non-empty "stat" whose upper-cased text is
/// "OK"; false for nullptr, any other value and an object without "stat".
bool FlickrStatOK(const TJSONValue* Value);

/// The service's error rule, used by every REST call: a reply is an error unless it is a
/// JSON object that passes FlickrStatOK. The status is not read: the service tells its
/// errors through "stat".
bool IsFlickrError(const TRpcReply& Reply);

/// One REST method: its name as sent, its verb and the parameters it takes besides the
/// fixed ones (comma-separated, documentation only).
struct TFlickrMethod {
  const char* Name;
  bool Post;
  const char* Parameters;
};

/// The Flickr logic component. Owns PhotoStream, Sets and Galleries and every record in
/// them. Every REST call is signed with OAuth 1.0a (HMAC-SHA1) with App.Key and App.Secret
/// and the access token and its secret, and answers JSON with a "stat" member. Calls run
/// on the caller's thread and share RequestParams: one call at a time per component.
class TWexCustomFlickr : public TCloudBaseWin {
 public:
  explicit TWexCustomFlickr(TComponent* AOwner);
  ~TWexCustomFlickr() override;
  std::string ClassName() const override { return "TWexCustomFlickr"; }

  /// The OAuth verifier of the last sign-in callback (the core's verifier field).
  const std::string& Verifier() const noexcept { return FOAuth_Verifier; }
  void SetVerifier(const std::string& Value) { FOAuth_Verifier = Value; }
  /// The signed-in user, filled by GetAccountInfo; empty after construction.
  std::string UserID;
  std::string UserName;

  TFlickrGalleries* Galleries() const noexcept { return FGalleries.get(); }
  /// Replaces the contents with copies of Value's records; the collection object stays.
  void SetGalleries(const TFlickrGalleries* Value);
  TFlickrSets* Sets() const noexcept { return FSets.get(); }
  void SetSets(const TFlickrSets* Value);
  TFlickrPhotos* PhotoStream() const noexcept { return FPhotoStream.get(); }
  void SetPhotoStream(const TFlickrPhotos* Value);

  TOnBeforeAddPhotoEvent OnBeforeAddPhoto;
  TOnAfterAddPhotoEvent OnAfterAddPhoto;
  TOnBeforeDownloadPhotoEvent OnBeforeDownloadPhoto;
  TOnAfterDownloadPhotoEvent OnAfterDownloadPhoto;

  /// A signed REST call of AMethod with the name=value lines of AParameters (may be
  /// nullptr; a line with an empty value is neither sent nor signed), sent as a GET with
  /// every parameter in the query, or as a POST with them in the query, the OAuth fields
  /// also in the "Authorization" header, and an empty body. The parsed reply, nullptr when
  /// it is empty, not JSON or fails the reply test; LastRequestData keeps the reply either
  /// way. Transport failures raise the request frame's exceptions.
  std::unique_ptr<TJSONObject> PerformGetURL(const std::string& AMethod,
                                             const TStrings* AParameters);
  std::unique_ptr<TJSONObject> PerformPostURL(const std::string& AMethod,
                                              const TStrings* AParameters);
  /// The same with the verb the method table names.
  std::unique_ptr<TJSONObject> Perform(const TFlickrMethod& AMethod, const TStrings* AParameters);
  /// The reply text of the last REST call (also when empty).
  const std::string& LastRequestData() const noexcept { return FLastRequestData; }

  /// "flickr.test.login": fills UserID and UserName ("_content" of "username") from the
  /// reply's "user"; true when a user id came back. Leaves both as they were otherwise.
  bool GetAccountInfo();
  /// Listings of the photo stream, sets and galleries of AUserID (UserID when empty; no
  /// "user_id" when both are empty). Each refills its collection whole or not at all (as
  /// FillListing: elements that are no object are passed over); none pages by itself.
  bool GetPhotoStream(const std::string& AUserID);
  /// Refills PhotoStream with one page of the stream: APerPage outside 0..500 is sent as
  /// 100, APage unchanged. APages and ATotalPhotos come from the reply's "photos"; zero pages
  /// add no record. False when the page was refused (not a JSON object whose "stat" is ok),
  /// cut short or had no "photos" object with a "photo" array: the failure is then in
  /// LastError and LastErrorText, and PhotoStream, APages and ATotalPhotos stay as they were.
  bool GetPhotoStreamEx(const std::string& AUserID, int APage, int APerPage, int& APages,
                        int& ATotalPhotos);
  bool GetSets(const std::string& AUserID);
  bool GetGalleries(const std::string& AUserID);
  /// The new record, appended to Sets / Galleries; nullptr when no reply came back.
  TFlickrSet* CreateSet(const std::string& ATitle, const std::string& ADescription,
                        const std::string& APrimaryPhotoID);
  TFlickrGallery* CreateGallery(const std::string& ATitle, const std::string& ADescription);
  /// Deletes a loaded set / photo and frees its record; false without a request when no
  /// loaded list holds it.
  bool RemoveSet(const std::string& ASetID);
  bool RemovePhoto(const std::string& APhotoID);

  /// Lookups over what the listings loaded: the first record whose field equals the
  /// argument exactly, or nullptr. FindPhotoByID tries the stream, the sets, the galleries.
  TFlickrPhoto* FindPhotoByID(const std::string& APhotoID) const;
  TFlickrPhoto* FindPhotoInStreamByID(const std::string& APhotoID) const;
  TFlickrPhoto* FindPhotoInSetByID(const std::string& APhotoID) const;
  TFlickrPhoto* FindPhotoInGalleryByID(const std::string& APhotoID) const;
  TFlickrSet* FindSetByID(const std::string& ASetID) const;
  TFlickrSet* FindSetByTitle(const std::string& ASetTitle) const;
  TFlickrSet* FindSetByDescription(const std::string& ASetDescription) const;
  TFlickrGallery* FindGalleryByID(const std::string& AGalleryID) const;
  TFlickrGallery* FindGalleryByTitle(const std::string& AGalleryTitle) const;
  TFlickrGallery* FindGalleryByDescription(const std::string& AGalleryDescription) const;

  /// Uploads the file into the stream (multipart POST to the upload host, signed in the
  /// Authorization header; title and description URL-encoded as signed). The before-event
  /// may refuse or name another file, which is then the one uploaded, titled and reported.
  /// The new record, appended to PhotoStream, or nullptr when the before-event refused or
  /// the reply held no photo id. The after-event fires whenever the upload was allowed.
  TFlickrPhoto* UploadPhotoToStream(const std::string& AFileName, const std::string& ATitle,
                                    const std::string& ADescription);
  /// Uploads AFileName without title and description and adds it to the set titled
  /// ATitle (exactly), after GetSets; when there is none and the upload worked, creates
  /// it (ATitle, ADescription) with the photo as cover. The set, or nullptr.
  TFlickrSet* AddPhotoToSet(const std::string& AFileName, const std::string& ATitle,
                            const std::string& ADescription);
  /// AddPhotoToSet with the first file the mask AFolder ("dir/*.jpg") matches, then the
  /// set's AddAndUploadPhoto with every further one. The set, or nullptr.
  TFlickrSet* AddFolderToSet(const std::string& AFolder, const std::string& ATitle,
                             const std::string& ADescription);
  /// Replaces the image of photo PhotoID, sent and signed URL-encoded; true when the reply
  /// holds "<photoid".
  bool ReplacePhoto(const std::string& AFileName, const std::string& PhotoID);
  /// Fetches APhotoURL (unsigned) into ATargetFile, replaced only by a whole 2xx reply;
  /// true only then.
  bool DownloadPhoto(const std::string& ATargetFile, const std::string& APhotoURL);

  /// GetAccountInfo.
  bool TestTokens() override;
  /// Does nothing.
  void ProceedDoAuth() {}

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  /// FlickrStatOK.
  static bool CheckStat(const TJSONValue* Value) { return FlickrStatOK(Value); }

  /// Fire the photo events.
  virtual void DoBeforeAddPhoto(std::string& AFileName, bool& Allow);
  virtual void DoAfterAddPhoto(const std::string& AFileName, TFlickrPhoto* APhoto);
  virtual void DoBeforeDownloadPhoto(TFlickrPhoto* APhoto, std::string& AFileName, bool& Allow);
  virtual void DoAfterDownloadPhoto(TFlickrPhoto* APhoto, const std::string& AFileName);

 private:
  // The records' downloads fire the download events, and their lists go through
  // FillListing.
  friend class TFlickrPhoto;
  friend class TFlickrSet;
  friend class TFlickrGallery;
  /// The service's request layer: its error rule, every request signed with the access
  /// token (Where: in the query, in the header or both).
  TRpcClient Rpc(unsigned Where);
  /// The multipart POST of AFileName after the text parts of Form to APath on the upload
  /// host, signed in the header over ASigned (name and value, as the parts carry them) and
  /// the OAuth fields; the reply text.
  std::string PostPhotoFile(const std::string& APath, const TOAuthParams& ASigned,
                            const TMultipartForm& Form, const std::string& AFileName);
  /// Sends the signed REST call (as PerformGetURL and PerformPostURL describe it) and keeps
  /// its text in LastRequestData; the reply whatever it holds.
  TRpcReply SignedReply(const std::string& AMethod, const TStrings* AParameters, bool Post);
  /// SignedReply's object when the reply passes the reply test; nullptr otherwise.
  std::unique_ptr<TJSONObject> SignedCall(const std::string& AMethod, const TStrings* AParameters,
                                          bool Post);
  /// A listing of one request: refills Items, whole or not at all, from the reply to AMethod
  /// with AParameters, Read adding the items of the reply's object. True when it came whole.
  /// False, Items unchanged, when the reply failed the reply test, was cut short or holds no
  /// array Array in the object Holder finds in it (its "photos", say); the failure is then
  /// in LastError and LastErrorText.
  bool FillListing(TCollection& Items, const TFlickrMethod& AMethod, const TStrings* AParameters,
                   TListingHolder Holder, std::string_view Array,
                   const std::function<void(const TJSONObject*)>& Read);

  std::string FLastRequestData;
  std::unique_ptr<TFlickrGalleries> FGalleries;
  std::unique_ptr<TFlickrSets> FSets;
  std::unique_ptr<TFlickrPhotos> FPhotoStream;
};

}  // namespace nephora::flickr
