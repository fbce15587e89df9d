// Google Drive against the storage contract that every storage service passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "platform/markup/Json.h"
#include "storage/StoragePaging.h"
#include "storage/gdrive/CloudCustomGDrive.h"
#include "support/FakePresets.h"
#include "support/MultipartConformance.h"
#include "support/PagingConformance.h"
#include "support/StorageContract.h"

namespace nephora::gdrive {
namespace {

using test::FakeReply;
using test::FakeService;
using test::GDrivePreset;

// Drive names its files by identifier, not by path: the contract's path operations reach
// the item operations through an item whose identifier is the name the contract gives.
class TContractGDrive : public TWexCustomGDrive {
 public:
  using TWexCustomGDrive::TWexCustomGDrive;
  // Writes the access token field directly, so SignIn needs no token exchange.
  void SetAccessToken(const std::string& Token) { FToken_Access = Token; }

  using TWexCustomGDrive::Delete;
  using TWexCustomGDrive::Download;
  bool Delete(const std::string& FileName) override { return Delete(ItemFor(FileName)); }
  bool Download(const std::string& FileName, const std::string& TargetFile) override {
    return Download(ItemFor(FileName), TargetFile);
  }

 private:
  TGDriveItem* ItemFor(const std::string& Name) {
    FItems.Clear();
    TGDriveItem* item = FItems.Add();
    item->ID = Name;
    item->FileName = Name;
    item->DownloadURL = "https://doc-0s.googleusercontent.com/dl/" + URLEncode(Name);
    return item;
  }
  TGDriveItems FItems{this, nullptr};
};

// A Drive file resource that is not trashed and whose only parent is the root "r0", so listings
// keep it.
std::string GDriveContractResource(const std::string& ID, const std::string& Title,
                                   const std::string& MimeType) {
  return "{\"id\": \"" + ID + "\", \"title\": \"" + Title + "\", \"mimeType\": \"" + MimeType +
         "\", \"labels\": {\"trashed\": false}, \"parents\": [{\"id\": \"r0\", \"isRoot\": "
         "true}]}";
}

// The text between the start of a multipart body's first part content and its closing line.
std::string GDrivePartContent(const std::string& Body) {
  // The content starts after the first blank line, which ends the first part's headers, and stops
  // before the last "\r\n--" line. For "--b\r\nH: v\r\n\r\nabc\r\n--b--" it gives "abc". If either
  // marker is missing, or they overlap, the result is empty.
  const std::size_t start = Body.find("\r\n\r\n");
  const std::size_t end = Body.rfind("\r\n--");
  if (start == std::string::npos || end == std::string::npos || end < start + 4) return {};
  return Body.substr(start + 4, end - start - 4);
}

struct GDriveTraits {
  using Component = TContractGDrive;
  static FakeService::Options Fake() { return GDrivePreset::Options(); }
  // Only the access token is set; no refresh token is given.
  static void SignIn(Component& Drive) { Drive.SetAccessToken("tok"); }

  static void ScriptListing(FakeService& Fake) {
    Fake.Play(GDrivePreset::Script("listing-two-pages.txt"));
  }
  // These are the two entries that "listing-two-pages.txt" yields once trashed and parentless
  // files are skipped.
  static std::vector<std::string> ListedNames() {
    return {"Docs", "Z\xC3\xBCrich \xE2\x82\xAC.txt"};
  }
  // The metadata POST answers with a folder resource, id "nf", that carries the requested title.
  static void ScriptCreateFolder(FakeService& Fake, const std::string& Name) {
    Fake.On("POST", GDrivePreset::Files)
        .Reply(FakeReply::Json(
            200, GDriveContractResource("nf", Name, "application/vnd.google-apps.folder")));
  }
  // An upload is scripted as two steps: the metadata POST creates "nu", then a PUT to that file's
  // upload route carries the content. The size argument is not used.
  static void ScriptUpload(FakeService& Fake, const std::string& Name, std::size_t) {
    Fake.On("POST", GDrivePreset::Files)
        .Reply(FakeReply::Json(200, GDriveContractResource("nu", Name, "text/plain")));
    Fake.On("PUT", "/upload/drive/v2/files/nu/")
        .Reply(FakeReply::Json(200, GDriveContractResource("nu", Name, "text/plain")));
  }
  // Index 1 is the PUT, the second request of the upload script.
  static std::size_t ContentRequest() { return 1; }
  static std::string SentContent(const test::RecordedRequest& Request) {
    return GDrivePartContent(Request.Body);
  }
  static void ScriptDownload(FakeService& Fake, FakeReply Reply) {
    Fake.On("GET", "/dl/f%20%E2%82%AC.bin").Reply(std::move(Reply));
  }
  // A confirmed trash answers with the trashed resource; otherwise a 404 error object.
  static void ScriptDelete(FakeService& Fake, const std::string& Name, bool Confirmed) {
    Fake.On("POST", "/drive/v2/files/" + URLEncode(Name) + "/trash")
        .Reply(Confirmed ? FakeReply::Json(200, GDriveContractResource("d", Name, "text/plain"))
                         : FakeReply::Json(404, "{\"error\": {\"code\": 404}}"));
  }
  // Metadata bodies name the item in "title"; downloads and the trash in the address.
  static std::string SentName(const test::RecordedRequest& Request) {
    // For a metadata POST the name is the body's "title". Otherwise it is the last path segment,
    // after dropping a trailing "/trash", URL-decoded. For example, "/drive/v2/files/a%20b/trash"
    // gives "a b".
    if (Request.Method == "POST" && Request.Path() == GDrivePreset::Files)
      return TCloudBase::GetJSONProp(std::string_view(Request.Body), "title");
    std::string path = Request.Path();
    if (path.ends_with("/trash")) path.resize(path.size() - 6);
    return URLDecode(path.substr(path.rfind('/') + 1));
  }
};

// The file listings page by next link, every page on the files route.
struct GDrivePages : test::OneRoutePaging<GDrivePages> {
  using Component = test::WithListed<TContractGDrive>;
  // Pages are chained by the absolute "nextLink" of each page, not by a separate token request.
  static constexpr bool NextLinks = true;
  static FakeService::Options Fake() { return GDrivePreset::Options(); }
  static void SignIn(Component& Drive) { Drive.SetAccessToken("tok"); }
  // Every next link points back to the same files route, with pageToken=2.
  static std::string Next() {
    return std::string("https://www.googleapis.com") + GDrivePreset::Files + "?pageToken=2";
  }
  static constexpr const char* Method = "GET";
  static std::string Route() { return GDrivePreset::Files; }
  // One page holding a single item whose ID and title are both Id, followed by the given next
  // link.
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return FakeReply::Json(200, "{\"items\": [" + GDriveContractResource(Id, Id, "text/plain") +
                                    "], \"nextLink\": \"" + Next + "\"}");
  }
  // An answer of the service without "items" (the Drive API is not on).
  static FakeReply NotAListing() { return FakeReply::Json(200, R"({"kind": "drive#fileList"})"); }
  // Two pages whose "items" member is present but is an object or a string, not an array.
  static std::vector<FakeReply> WrongKindPages() {
    return {FakeReply::Json(200, R"({"kind": "drive#fileList", "items": {"id": "x"}})"),
            FakeReply::Json(200, R"({"kind": "drive#fileList", "items": "x"})")};
  }
};

struct GDriveSearchPaging : GDrivePages {
  // The search result is handed to Keep, and the names held in Listed are read back.
  static std::string Held(Component& Drive) { return test::HeldNames(Drive.Listed); }
  static std::string List(Component& Drive) {
    // Wraps the search so that a thrown listing error becomes text the paging checks can compare.
    return test::ListingError([&] { Drive.Keep(Drive.SearchList("x", false, nullptr)); });
  }
};

struct GDriveSearchFilePaging : GDrivePages {
  // SearchFile answers true or false instead of a collection; what it found is read from the drive
  // collection.
  static constexpr bool Boolean = true;
  static std::string Held(Component& Drive) { return test::HeldNames(Drive.GDrive()); }
  static std::string List(Component& Drive) {
    return test::FalseListingError(Drive, Drive.SearchFile("x", false));
  }
};

// The content of a new file goes in a multipart PUT.
struct GDriveMultipartTraits {
  using Component = TContractGDrive;
  static FakeService::Options Fake() { return GDrivePreset::Options(); }
  static void SignIn(Component& Drive) { Drive.SetAccessToken("tok"); }
  // Reuses the two-request upload script with the name "photo.jpg".
  static void ScriptUpload(FakeService& Fake) { GDriveTraits::ScriptUpload(Fake, "photo.jpg", 0); }
  static void Upload(Component& Drive, const std::string& File, const std::string&) {
    // The cast picks the item overload of Upload; nullptr means "under the root".
    ASSERT_NE(Drive.Upload(static_cast<TCloudItem*>(nullptr), File), nullptr);
  }
  // The name of the form part that must carry the file's bytes.
  static std::string FilePart() { return "userfile"; }
};

}  // namespace
}  // namespace nephora::gdrive

namespace nephora::test {
// Each line pairs a conformance suite with one traits type. FolderListPaging and DriveInfoPaging
// reuse GDrivePages for the folder listing and for GetDriveInfo.
NEPHORA_CONFORMANCE(GDrive, StorageContract, nephora::gdrive::GDriveTraits);
NEPHORA_CONFORMANCE(GDrive, PagingConformance, FolderListPaging<nephora::gdrive::GDrivePages>);
NEPHORA_CONFORMANCE(GDriveDriveInfo, PagingConformance,
                    DriveInfoPaging<nephora::gdrive::GDrivePages>);
NEPHORA_CONFORMANCE(GDriveSearch, PagingConformance, nephora::gdrive::GDriveSearchPaging);
NEPHORA_CONFORMANCE(GDriveSearchFile, PagingConformance, nephora::gdrive::GDriveSearchFilePaging);
NEPHORA_CONFORMANCE(GDrive, MultipartConformance,
                               nephora::gdrive::GDriveMultipartTraits);
}  // namespace nephora::test
