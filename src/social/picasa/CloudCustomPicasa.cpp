/*
 * Implements the Picasa client. Reads send GET requests that ask for a feed's JSON form
 * (alt=json), and the record classes' FromJSON methods parse the replies; writes send Atom XML
 * entries built by PicasaAlbumEntry and PicasaPhotoEntry. Every request goes through Rpc, which
 * pairs the Google account base's client with IsPicasaError, and every request but the search
 * carries KeyParam. Downloads fetch ImageURL directly with HttpsGetFile. Listings refill a
 * collection through FillWhole or FilledWhole, and PageThrough follows each page's "next" link.
 * Uploads and downloads are wrapped in the Before/After events; the Before handlers may refuse,
 * and the download one may also rename the target.
 */
#include "social/picasa/CloudCustomPicasa.h"

#include <vector>

#include "core/accounts/CloudCustomGoogle.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Cast.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "social/internal/LocalFiles.h"

namespace nephora::picasa {

namespace {

// The constructor copies this into FAPIBase, which Rpc hands to GoogleRpc. Some requests send
// paths relative to it (TestTokens, CreateAlbum); the listings join it in full, so their first
// address has the same form as the next hrefs they switch to.
constexpr const char* kPicasaAPIBase = "https://picasaweb.google.com";
constexpr const char* kPicasaDevURL = "https://console.developers.google.com";
// Feed path of a user's albums. PicasaUserSegment follows it, and for one album "/albumid/" and
// the album's ID.
constexpr const char* kUserFeed = "/data/feed/api/user/";
// Entry path of the signed-in user's own albums. Writes that change or delete an album or photo
// append the album ID and, for a photo, "/photoid/" and the photo ID.
constexpr const char* kOwnEntry = "/data/entry/api/user/default/albumid/";

// The published names of the Atom entries' namespaces and kinds.
constexpr const char* kAtomNS = "http://www.w3.org/2005/Atom";
constexpr const char* kMediaNS = "http://search.yahoo.com/mrss/";
constexpr const char* kPhotoNS = "http://schemas.google.com/photos/2007";
constexpr const char* kGmlNS = "http://www.opengis.net/gml";
constexpr const char* kGeoRssNS = "http://www.georss.org/georss";
// The entries' category uses this scheme. Its term is kPhotoNS with "#album" or "#photo" added,
// which tells the kind of entry being created or changed.
constexpr const char* kKindScheme = "http://schemas.google.com/g/2005#kind";

// A user segment of an address: the user's identifier, "default" (the signed-in user) when
// it is empty.
std::string PicasaUserSegment(const std::string& ID) {
  // An empty ID gives "default". Any other ID goes through URLEncode before it joins the path.
  return ID.empty() ? std::string("default") : URLEncode(ID);
}

// The entry a write reply carries, read from the reply cut to its outermost braces; nullptr
// for a refused write or a reply without one.
std::unique_ptr<TJSONValue> PicasaWriteReply(const TRpcReply& Reply) {
  // A refused write yields nullptr before any parsing, so callers only need to check what
  // PicasaEntryOf answers.
  if (!Reply.Success()) return nullptr;
  return ParseJSONValue(TCloudBase::CleanUpJSON(Reply.Text));
}

const TJSONObject* PicasaEntryOf(const std::unique_ptr<TJSONValue>& Reply) {
  // The dynamic_cast turns a missing reply, or one that parsed to something other than an object,
  // into nullptr before the member lookup.
  return GetJSONObjectMember(dynamic_cast<const TJSONObject*>(Reply.get()), "entry");
}

}  // namespace

bool IsPicasaError(const TRpcReply& Reply) {
  // Object() is null when the body is not a JSON object, so a 2xx reply with any other body still
  // counts as an error.
  return !Reply.Success() || Reply.Object() == nullptr;
}

// Title and summary go in as text elements. The category term kPhotoNS + "#album" marks the entry
// as a new album.
std::string internal::PicasaAlbumEntry(const std::string& Title, const std::string& Summary) {
  return std::string("<entry xmlns='") + kAtomNS + "' xmlns:media='" + kMediaNS +
         "' xmlns:gphoto='" + kPhotoNS + "'>\r\n" + "<title type='text'>" + XMLText(Title) +
         "</title>\r\n" + "<summary type='text'>" + XMLText(Summary) + "</summary>\r\n" +
         "<category scheme='" + kKindScheme + "' term='" + kPhotoNS + "#album'></category>\r\n" +
         "</entry>\r\n";
}

std::string internal::PicasaPhotoEntry(const std::string& Title, const std::string& Summary,
                                       const TStrings& Tags, double Latitude, double Longitude) {
  std::string entry = std::string("<entry xmlns='") + kAtomNS + "' xmlns:media='" + kMediaNS +
                      "' xmlns:gml='" + kGmlNS + "' xmlns:georss='" + kGeoRssNS + "'>\r\n";
  entry += "<title>" + XMLText(Title) + "</title>\r\n";
  entry += "<summary>" + XMLText(Summary) + "</summary>\r\n";
  // CommaText joins all tags into the single media:keywords text; TPicasaPhoto::FromJSON splits
  // that text back with SetCommaText.
  entry += "<media:group>\r\n  <media:keywords>" + XMLText(Tags.CommaText()) +
           "</media:keywords>\r\n</media:group>\r\n";
  // A position is written only when both coordinates differ from -1. Example: (10.5, -1) writes
  // none, while (10.5, 20.25) writes "10.5 20.25".
  if (Latitude != -1 && Longitude != -1) {
    // The invariant format: "." whatever the process's decimal separator.
    entry += "<georss:where>\r\n  <gml:Point>\r\n    <gml:pos>" + FloatToStr(Latitude) + " " +
             FloatToStr(Longitude) + "</gml:pos>\r\n  </gml:Point>\r\n</georss:where>\r\n";
  }
  entry +=
      std::string("<category scheme=\"") + kKindScheme + "\" term=\"" + kPhotoNS + "#photo\"/>\r\n";
  return entry + "</entry>\r\n";
}

// --- The component -------------------------------------------------------------------------

TWexCustomPicasa::TWexCustomPicasa(TComponent* AOwner)
    : TCloudGoogleWin(AOwner),
      FAPIBase(kPicasaAPIBase),
      FAlbums(std::make_unique<TPicasaAlbums>(this)),
      FSearchResults(std::make_unique<TPicasaPhotos>()) {}

TWexCustomPicasa::~TWexCustomPicasa() = default;

// The base's AfterConstruction runs first, so the scope and the App fields set here are added on
// top of what it prepares.
void TWexCustomPicasa::AfterConstruction() {
  TCloudGoogleWin::AfterConstruction();
  // The one scope asked for covers everything under FAPIBase's /data/ path, where every feed and
  // entry used here lives.
  Scopes()->Add(FAPIBase + "/data/");
  App()->Service = "Google Picasa";
  App()->DevURL = kPicasaDevURL;
}

std::uint32_t TWexCustomPicasa::GetVersionNr() const {
  return MakeLong(MakeWord(0, 2), MakeWord(0, 1));
}

void TWexCustomPicasa::SetAlbums(const TPicasaAlbums* Value) {
  FAlbums->Assign(Value);
}

// Each call builds a fresh client. Reads use the default true; every write passes false.
TRpcClient TWexCustomPicasa::Rpc(bool JsonType) {
  return GoogleRpc(IsPicasaError, FAPIBase, JsonType);
}

std::string TWexCustomPicasa::KeyParam() const {
  return "key=" + URLEncode(App()->Key());
}

bool TWexCustomPicasa::DoBeforeAddPhoto(const std::string& FileName) {
  // allow starts true, so a handler that leaves it untouched lets the upload go ahead; the handler
  // can only veto.
  bool allow = true;
  OnBeforeAddPhoto(this, FileName, allow);
  return allow;
}

void TWexCustomPicasa::DoAfterAddPhoto(const std::string& FileName, TPicasaPhoto* Photo) {
  OnAfterAddPhoto(this, FileName, Photo);
}

// FileName is a reference, so a handler may change the path that DownloadPhoto then writes to.
bool TWexCustomPicasa::DoBeforeDownloadPhoto(TPicasaPhoto* Photo, std::string& FileName) {
  bool allow = true;
  OnBeforeDownloadPhoto(this, Photo, FileName, allow);
  return allow;
}

void TWexCustomPicasa::DoAfterDownloadPhoto(TPicasaPhoto* Photo, const std::string& FileName) {
  OnAfterDownloadPhoto(this, Photo, FileName);
}

bool TWexCustomPicasa::TestTokens() {
  const TRpcClient rpc = Rpc();
  const TRpcReply reply = rpc.Send("GET", kUserFeed + ("default?alt=json&" + KeyParam()));
  // IsError is tested first; it includes a null Object(), so Object() is known to be non-null when
  // GetValue is reached.
  return !rpc.IsError(reply) && reply.Object()->GetValue("feed") != nullptr;
}

std::int32_t TWexCustomPicasa::AccessTokenLifeTime() {
  // The token's lifetime is asked of the Google API host, not of FAPIBase.
  return GoogleAccessTokenLifeTime(*this, kGoogleAPIHost, FToken_Access);
}

bool TWexCustomPicasa::GetAlbums(const std::string& AUserID) {
  const TRpcClient rpc = Rpc();
  const std::string first =
      FAPIBase + kUserFeed + PicasaUserSegment(AUserID) + "?alt=json&" + KeyParam();
  // Set when any page carried an "entry" array. A user without albums thus answers false even
  // though the listing ended whole.
  bool entries = false;
  // A next link goes with the token: it is followed only on the host of the first page.
  const bool whole = FilledWhole(*FAlbums, [&] {
    PageThrough(
        rpc, TPageTrail(first),
        [&](const std::string& next) { return TRpcRequest("GET", next.empty() ? first : next); },
        [&](const TRpcReply& page) {
          // nullptr when the feed leaves "entry" out (laNoItems), which is not a failure.
          const TJSONArray* items = internal::PicasaFeedEntries(page);
          // The feed of a user without albums has no entries at all.
          entries = entries || items != nullptr;
          for (const TJSONObject* entry : ListingObjects(*this, items, "Picasa album feed"))
            FAlbums->Add()->FromJSON(entry);
          // The href of the feed's next link becomes the address of the following page.
          return GetJSONText(internal::PicasaNextLink(GetJSONObjectMember(page.Object(), "feed")),
                             "href");
        });
  });
  return whole && entries;
}

void TWexCustomPicasa::ReadAlbumPhotos(TPicasaAlbum* Album, const std::string& AUserID) {
  TPicasaPhotos* photos = Album->Photos();
  // Example: MaxPhotoSize ps640 gives "imgmax=640u", and psOriginal gives "imgmax=d", through
  // PicasaPhotoSizeValue.
  const std::string first =
      FAPIBase + kUserFeed + PicasaUserSegment(AUserID) + "/albumid/" + URLEncode(Album->ID) +
      "?imgmax=" + PicasaPhotoSizeValue(Album->MaxPhotoSize) + "&alt=json&" + KeyParam();
  // ReadPicasaFeedPage appends each page's photos and answers the next href. FillWhole raises on
  // failure, where GetAlbums's FilledWhole answers false.
  FillWhole(*this, *photos, [&] {
    PageThrough(
        Rpc(), TPageTrail(first),
        [&](const std::string& next) { return TRpcRequest("GET", next.empty() ? first : next); },
        [&](const TRpcReply& page) { return internal::ReadPicasaFeedPage(page, photos); });
  });
}

void TWexCustomPicasa::CreateAlbum(TPicasaAlbum* Album) {
  // The body is Atom XML, while alt=json in the address asks for the created entry back as JSON.
  const TRpcClient rpc =
      Rpc(false).Header("Content-Type", "application/atom+xml; charset=UTF-8; type=feed");
  const std::unique_ptr<TJSONValue> reply =
      PicasaWriteReply(rpc.Send("POST", kUserFeed + ("default?alt=json&" + KeyParam()),
                                internal::PicasaAlbumEntry(Album->Title, Album->Summary)));
  // Album is updated only from a reply that carries an "entry" object; otherwise it keeps its
  // fields.
  if (const TJSONObject* entry = PicasaEntryOf(reply)) Album->FromJSON(entry);
}

bool TWexCustomPicasa::DeleteAlbum(TPicasaAlbum* Album) {
  // The reply body is not read; only Status decides the answer.
  return Rpc(false)
             .Header("If-Match", "*")
             .Send("DELETE", kOwnEntry + URLEncode(Album->ID) + "?" + KeyParam())
             .Status == 200;
}

int TWexCustomPicasa::SearchPhotos(const std::string& Keywords, bool& MoreResults, int Page,
                                   int PageSize) {
  // The search spans all public photos and carries no KeyParam.
  std::string url = "/data/feed/api/all?alt=json&kind=photo&q=" + URLEncode(Keywords);
  if (PageSize >= 0) {
    // The service counts from 1. Example: Page 2 and PageSize 25 give start-index 51. The product
    // is taken in 64 bits so that a large Page times PageSize cannot overflow int.
    const std::int64_t start = std::int64_t{Page} * PageSize + 1;
    url += "&max-results=" + std::to_string(PageSize) + "&start-index=" + std::to_string(start);
  }
  // The caller pages by Page; a next link only tells whether a further page exists.
  bool more = false;
  // One request only. more is copied to MoreResults after FillWhole returns, so a call that raises
  // leaves MoreResults untouched.
  FillWhole(*this, *FSearchResults, [&] {
    const TRpcReply page = SendListingItem(Rpc(), TRpcRequest("GET", url));
    internal::ReadPicasaPhotos(*this, internal::PicasaFeedEntries(page), FSearchResults.get());
    more = internal::PicasaNextLink(GetJSONObjectMember(page.Object(), "feed")) != nullptr;
  });
  MoreResults = more;
  // After the refill, Count is the number of photos this page brought.
  return FSearchResults->Count();
}

TPicasaComments* TWexCustomPicasa::GetComments(TPicasaPhoto* Photo) {
  TPicasaComments* comments = Photo->Comments();
  // The feed is addressed by the photo's Author ID. An unread author falls back to "default", the
  // signed-in user.
  const std::string url = kUserFeed + PicasaUserSegment(Photo->Author()->ID) + "/albumid/" +
                          URLEncode(Photo->AlbumID) + "/photoid/" + URLEncode(Photo->ID) +
                          "?kind=comment&alt=json&" + KeyParam();
  FillWhole(*this, *comments, [&] {
    const TRpcReply page = SendListingItem(Rpc(), TRpcRequest("GET", url));
    for (const TJSONObject* entry :
         ListingObjects(*this, internal::PicasaFeedEntries(page), "Picasa comment feed")) {
      TPicasaComment* comment = comments->Add();
      // Each field is the "$t" text of its member, read by PicasaText; "published" goes through
      // IsoToDateTime.
      comment->ID = internal::PicasaText(entry, "gphoto$id");
      comment->Title = internal::PicasaText(entry, "title");
      comment->Text = internal::PicasaText(entry, "content");
      comment->PublishDate = IsoToDateTime(internal::PicasaText(entry, "published"));
      const TJSONArray* authors = GetJSONArrayMember(entry, "author");
      // Every author element is read into the same Author record. With several authors, each later
      // one overwrites the members it holds.
      for (int a = 0; a < GetArraySize(authors); ++a)
        comment->Author()->FromJSON(As<const TJSONObject>(authors->Items(a)));
    }
  });
  return comments;
}

TPicasaPhoto* TWexCustomPicasa::UploadPhoto(TPicasaAlbum* Album, const std::string& FileName,
                                            const std::string& Summary, const std::string& Tags,
                                            double Latitude, double Longitude) {
  // A nil Album returns before any event fires.
  if (Album == nullptr || !DoBeforeAddPhoto(FileName)) return nullptr;
  TStringList tags;
  // Tags arrive as comma text and are split here, so that PicasaPhotoEntry can join them back into
  // one keywords text.
  tags.SetCommaText(Tags);
  TRpcUpload upload;
  // The upload goes to the signed-in user's album with that ID, whichever user the album was
  // listed for.
  upload.Url = kUserFeed + ("default/albumid/" + URLEncode(Album->ID) + "?alt=json&" + KeyParam());
  // One multipart/related body: the preamble, then the Atom entry part, then the file part.
  upload.Command = hcPostMultiPartRelated;
  upload.FileName = FileName;
  AddHeader(upload.Headers, "MIME-version", "1.0");
  // The title is the file's name: the folder it lies in stays on this machine.
  upload.Form.Preamble("Media multipart posting\r\n");
  upload.Form.Part(
      "Content-Type: application/atom+xml\r\n",
      internal::PicasaPhotoEntry(ExtractFileName(FileName), Summary, tags, Latitude, Longitude));
  // The file part's content type comes from GetMimeType(FileName); the blank line ends that part's
  // headers.
  upload.Form.FileHeader("Content-Type: " + GetMimeType(FileName) + "\r\n\r\n");
  // A refused or unparsable upload gives nullptr here, so photo stays nullptr.
  const std::unique_ptr<TJSONValue> reply = PicasaWriteReply(Rpc(false).Upload(std::move(upload)));
  TPicasaPhoto* photo = nullptr;
  if (const TJSONObject* entry = PicasaEntryOf(reply)) {
    photo = Album->Photos()->Add();
    photo->FromJSON(entry);
  }
  // Fires for both outcomes, with nullptr when no entry came back.
  DoAfterAddPhoto(FileName, photo);
  return photo;
}

bool TWexCustomPicasa::UpdatePhoto(TPicasaPhoto* Photo) {
  return Rpc(false)
             .Header("Content-Type", "application/atom+xml; charset=UTF-8; type=entry")
             .Header("If-Match", "*")
             .Send("PUT",
                   kOwnEntry + URLEncode(Photo->AlbumID) + "/photoid/" + URLEncode(Photo->ID) +
                       "?v=2&" + KeyParam(),
                   internal::PicasaPhotoEntry(Photo->FileName, Photo->Summary, *Photo->Tags(),
                                              Photo->Latitude, Photo->Longitude))
             .Status == 200;
}

bool TWexCustomPicasa::DeletePhoto(TPicasaPhoto* Photo) {
  return Rpc(false)
             .Header("If-Match", "*")
             .Send("DELETE", kOwnEntry + URLEncode(Photo->AlbumID) + "/photoid/" +
                                 URLEncode(Photo->ID) + "?" + KeyParam())
             .Status == 200;
}

bool TWexCustomPicasa::DownloadPhoto(const std::string& TargetFile, TPicasaPhoto* Photo) {
  // An empty TargetFile falls back to ServiceFileName of the photo's FileName. When that too is
  // empty, the method stops before any event fires.
  std::string target =
      TargetFile.empty() ? nephora::internal::ServiceFileName(Photo->FileName) : TargetFile;
  if (target.empty() || !DoBeforeDownloadPhoto(Photo, target)) return false;
  // The file is fetched from ImageURL with the core headers, outside Rpc, so no KeyParam or
  // IsPicasaError applies.
  const bool written =
      DownloadSucceeded(HttpsGetFile(Photo->ImageURL, TCoreCloudHeaders(), target, 0));
  // The after event fires only when the file was written.
  if (written) DoAfterDownloadPhoto(Photo, Photo->FileName);
  return written;
}

int TWexCustomPicasa::DownloadToFolder(const std::string& Folder, TPicasaPhotos* Photos) {
  // All names are gathered first so that FolderDownloadTargets can settle duplicates across the
  // whole set before any download starts.
  std::vector<std::string> names;
  for (const TPicasaPhoto* photo : *Photos) names.push_back(photo->FileName);
  const std::vector<std::string> targets = nephora::internal::FolderDownloadTargets(Folder, names);
  int written = 0;
  for (int i = 0; i < Photos->Count(); ++i)
    if (!targets[i].empty() && DownloadPhoto(targets[i], Photos->Items(i))) ++written;
  return written;
}

int TWexCustomPicasa::DownloadToFolder(const std::string& Folder, TPicasaAlbum* Album) {
  return DownloadToFolder(Folder, Album->Photos());
}

TPicasaAlbum* TWexCustomPicasa::FindAlbumByTitle(const std::string& AlbumTitle) const {
  // The first match wins, compared with == and so case-sensitive.
  for (TPicasaAlbum* album : *FAlbums)
    if (album->Title == AlbumTitle) return album;
  return nullptr;
}

TPicasaAlbum* TWexCustomPicasa::AddFolderToAlbum(const std::string& Folder,
                                                 const std::string& Title,
                                                 const std::string& Summary) {
  const std::vector<std::string> files = nephora::internal::FolderUploadFiles(Folder);
  // An empty folder returns before any album is looked up or created.
  if (files.empty()) return nullptr;
  TPicasaAlbum* album = FindAlbumByTitle(Title);
  // An album with that title is reused and its Summary is left as it is. A new one is added to
  // Albums and then created on the service, which fills its ID for the uploads that follow.
  if (album == nullptr) {
    album = FAlbums->Add();
    album->Title = Title;
    album->Summary = Summary;
    CreateAlbum(album);
  }
  // Each file goes up without summary or tags, and with -1, -1 so that no position is written. The
  // album is returned whatever each upload answered, and the add events fire for each file.
  for (const std::string& file : files) UploadPhoto(album, file, "", "", -1, -1);
  return album;
}

}  // namespace nephora::picasa
