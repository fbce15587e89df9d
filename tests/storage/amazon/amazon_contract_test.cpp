// The storage contract for Amazon Cloud Drive: operations take node items, so the traits
// list, download and delete through items whose ID is the name the contract gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "platform/objects/Cast.h"
#include "storage/StoragePaging.h"
#include "storage/amazon/AmazonTest.h"
#include "support/MultipartConformance.h"
#include "support/PagingConformance.h"
#include "support/StorageContract.h"

namespace nephora::test {

// The contract works only through names, so each Script method routes the one request the
// operation sends, with replies of 201 and a node id.
struct AmazonTraits {
  using Component = amazon::test::AmazonUnderTest;
  static FakeService::Options Fake() { return AmazonPreset::Options(); }
  static void SignIn(Component& Drive) { Drive.SignIn(); }
  static void ScriptListing(FakeService& Fake) {
    // The recorded three-page script must yield exactly the names ListedNames gives, including one
    // non-ASCII name written as UTF-8 bytes.
    Fake.Play(AmazonPreset::Script("listing-three-pages.txt"));
  }
  static std::vector<std::string> ListedNames() {
    return {"a.txt", "B \xC3\xBC", "c.jpg", "d", "e.bin"};
  }
  static void ScriptCreateFolder(FakeService& Fake, const std::string&) {
    Fake.On("POST", "/nodes").Reply(FakeReply::Json(201, "{\"id\": \"new\"}"));
  }
  static void ScriptUpload(FakeService& Fake, const std::string&, std::size_t) {
    Fake.On("POST", AmazonPreset::Upload).Reply(FakeReply::Json(201, "{\"id\": \"up\"}"));
  }
  // The file's bytes are the body's image/jpeg part, found by SplitUpload. The result is empty
  // when the markers are absent.
  static std::string SentContent(const RecordedRequest& Request) {
    return amazon::test::SplitUpload(Request.Body).Content;
  }
  static void ScriptDownload(FakeService& Fake, FakeReply Reply) {
    // Downloads address the node by its ID. Named sets the ID to the contract's name, so the route
    // is that name URL-encoded.
    Fake.On("GET", "/nodes/f%20%E2%82%AC.bin/content").Reply(std::move(Reply));
  }
  static void ScriptDelete(FakeService& Fake, const std::string& Name, bool Confirmed) {
    // Confirmed only picks the reply's status (200 or 201). Trashing is a PUT to the URL-encoded
    // node name.
    Fake.On("PUT", "/trash/" + URLEncode(Name))
        .Reply(FakeReply::Json(Confirmed ? 200 : 201, "{\"status\": \"TRASH\"}"));
  }
  // The node ID in a content or trash address, the name in a folder or upload body.
  static std::string SentName(const RecordedRequest& Request) {
    const std::string path = Request.Path();
    // This is a prefix test. For "/nodes/a%20b/content" (20 characters) it takes substr(7, 20 - 7
    // - 8 = 5), "a%20b", which decodes to "a b".
    if (path.rfind("/nodes/", 0) == 0)
      return URLDecode(path.substr(7, path.size() - 7 - std::string("/content").size()));
    if (path.rfind("/trash/", 0) == 0) return URLDecode(path.substr(7));
    // The plain "/nodes" route is folder creation, whose JSON body carries the name. Anything else
    // is taken as an upload, whose metadata part holds it.
    if (path == "/nodes") return amazon::test::JsonMember(Request.Body, "name");
    return amazon::test::JsonMember(amazon::test::SplitUpload(Request.Body).Metadata, "name");
  }

  // Each call adds a new item to the drive collection, so the item passed to the operation belongs
  // to the component.
  static TCloudItem* Named(Component& Drive, const std::string& Name) {
    auto* item = As<amazon::TAmazonCloudDriveItem>(Drive.Drive()->Add());
    item->ID = Name;
    item->FileName = Name;
    return item;
  }
  static bool DownloadNamed(Component& Drive, const std::string& Name, const std::string& Target) {
    return Drive.Download(Named(Drive, Name), Target);
  }
  static bool DeleteNamed(Component& Drive, const std::string& Name) {
    return Drive.Delete(Named(Drive, Name));
  }
};

NEPHORA_CONFORMANCE(Amazon, StorageContract, AmazonTraits);

// The node listings page by token ("nextToken", sent back as "startToken").
struct AmazonPages : OneRoutePaging<AmazonPages> {
  using Component = WithListed<amazon::test::AmazonUnderTest>;
  static FakeService::Options Fake() { return AmazonPreset::Options(); }
  static void SignIn(Component& Drive) { Drive.SignIn(); }
  static std::string Next() { return "token-2"; }
  static constexpr const char* Method = "GET";
  static std::string Route() { return "/nodes"; }
  // Each page holds one FILE node whose id and name are both Id, plus the token of the next page.
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return FakeReply::Json(200, "{\"data\": [{\"id\": \"" + Id + "\", \"name\": \"" + Id +
                                    "\", \"kind\": \"FILE\"}], \"nextToken\": \"" + Next + "\"}");
  }
  // An answer of the service without "data".
  static FakeReply NotAListing() { return FakeReply::Json(200, R"({"count": 0})"); }
  static constexpr const char* ItemsMember = "data";
};

// One page script drives both listings. GetFolderList is kept through WithListed, and GetDriveInfo
// is read from Drive.
NEPHORA_CONFORMANCE(Amazon, PagingConformance, FolderListPaging<AmazonPages>);
NEPHORA_CONFORMANCE(AmazonDriveInfo, PagingConformance, DriveInfoPaging<AmazonPages>);

// The upload is one multipart POST: the metadata, then the file.
struct AmazonMultipartTraits {
  using Component = amazon::test::AmazonUnderTest;
  static FakeService::Options Fake() { return AmazonPreset::Options(); }
  static void SignIn(Component& Drive) { Drive.SignIn(); }
  // The upload reply ignores the name and size, so the values passed here only fill the signature.
  static void ScriptUpload(FakeService& Fake) { AmazonTraits::ScriptUpload(Fake, "photo.jpg", 0); }
  static void Upload(Component& Drive, const std::string& File, const std::string&) {
    // The null is cast to pick the Upload overload that takes a parent item. A null result fails
    // the suite at once.
    ASSERT_NE(Drive.Upload(static_cast<TCloudItem*>(nullptr), File), nullptr);
  }
  static std::string FilePart() { return "content"; }
  static std::string BoundaryBase() { return "b7463f78-28ee-4120-a94d-838c79635e9f"; }
};

NEPHORA_CONFORMANCE(Amazon, MultipartConformance, AmazonMultipartTraits);

}  // namespace nephora::test
