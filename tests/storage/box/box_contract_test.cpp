#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "platform/markup/Json.h"
#include "storage/StoragePaging.h"
#include "storage/box/CloudBoxNet.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/Multipart.h"
#include "support/MultipartConformance.h"
#include "support/PagingConformance.h"
#include "support/StorageContract.h"
#include "support/WithTokens.h"

namespace nephora::test {
namespace {

// The item of BoxNetDrive named Name; its ID is the name, so a request names it.
box::TBoxNetItem* BoxContractItem(box::TWexBoxNetDrive& S, const std::string& Name) {
  auto* item = static_cast<box::TBoxNetItem*>(S.BoxNetDrive()->Add());
  item->ID = Name;
  item->FileName = Name;
  return item;
}

std::string BoxFileEntry(const std::string& Id, const std::string& Name) {
  return R"({"total_count": 1, "entries": [{"type": "file", "id": ")" + Id + R"(", "name": ")" +
         Name + "\"}]}";
}

}  // namespace

struct BoxTraits {
  using Component = WithTokens<box::TWexBoxNetDrive>;
  static FakeService::Options Fake() { return BoxPreset::Options(); }
  static void SignIn(Component& S) { S.SetTokens("token"); }
  static void ScriptListing(FakeService& F) { F.Play(BoxPreset::Script("listing-two-pages.txt")); }
  static std::vector<std::string> ListedNames() { return {"Documents", "a.txt", "b.txt"}; }
  static void ScriptCreateFolder(FakeService& F, const std::string& Name) {
    F.On("POST", "/2.0/folders")
        .Reply(FakeReply::Json(201, R"({"type": "folder", "id": "5", "name": ")" + Name + "\"}"));
  }
  static void ScriptUpload(FakeService& F, const std::string& Name, std::size_t /*Size*/) {
    F.On("POST", BoxPreset::Upload).Reply(FakeReply::Json(201, BoxFileEntry("u1", Name)));
    F.On("POST", "/api/2.0/files/u1/content").Reply(FakeReply::Json(201, BoxFileEntry("u1", Name)));
  }
  static std::size_t ContentRequest() { return 1; }
  static std::string SentContent(const RecordedRequest& R) {
    const std::size_t from = R.Body.find("application/octet-stream\r\n\r\n");
    const std::size_t to = R.Body.rfind("\r\n--" + MultipartBoundary(R) + "--\r\n");
    if (from == std::string::npos || to == std::string::npos) return std::string();
    const std::size_t start = from + 28;
    return R.Body.substr(start, to - start);
  }
  static void ScriptDownload(FakeService& F, FakeReply Reply) {
    F.On("GET", "/2.0/files/f%20%E2%82%AC.bin/content").Reply(Reply);
  }
  static void ScriptDelete(FakeService& F, const std::string& Name, bool Confirmed) {
    F.On("DELETE", "/2.0/files/" + URLEncode(Name))
        .Reply(Confirmed ? FakeReply::Text(204, "") : FakeReply::Text(412, ""));
  }
  // The name a request carried: the "name" of a JSON body, the file name of an upload, or
  // the item identifier (the name, see BoxContractItem) in the address.
  static std::string SentName(const RecordedRequest& R) {
    if (R.Method == "POST" && R.Path() == "/2.0/folders") {
      const std::unique_ptr<TJSONValue> body = ParseJSONValue(R.Body);
      return TCloudBase::GetJSONProp(dynamic_cast<const TJSONObject*>(body.get()), "name");
    }
    if (R.Method == "POST") {
      const std::string key = "filename=\"";
      const std::size_t at = R.Body.find(key);
      return at == std::string::npos
                 ? std::string()
                 : R.Body.substr(at + key.size(),
                                 R.Body.find('"', at + key.size()) - at - key.size());
    }
    std::string path = R.Path().substr(std::string("/2.0/files/").size());
    return URLDecode(path.substr(0, path.find('/')));
  }
  static bool DownloadNamed(Component& S, const std::string& Name, const std::string& Target) {
    return S.Download(BoxContractItem(S, Name), Target);
  }
  static bool DeleteNamed(Component& S, const std::string& Name) {
    return S.Delete(BoxContractItem(S, Name));
  }
};

NEPHORA_CONFORMANCE(Box, StorageContract, BoxTraits);

// The file goes in a multipart POST after its "attributes" part, as the new version of the
// placeholder uploaded first.
struct BoxMultipartTraits {
  using Component = BoxTraits::Component;
  static FakeService::Options Fake() { return BoxPreset::Options(); }
  static void SignIn(Component& S) { S.SetTokens("token"); }
  static void ScriptUpload(FakeService& F) { BoxTraits::ScriptUpload(F, "photo.jpg", 0); }
  static void Upload(Component& S, const std::string& File, const std::string&) {
    ASSERT_NE(S.Upload(static_cast<TCloudItem*>(nullptr), File), nullptr);
  }
  static std::string FilePart() { return "file"; }
};

NEPHORA_CONFORMANCE(Box, MultipartConformance, BoxMultipartTraits);

// The folder listings page by offset: the folder answers the first page in its
// "item_collection", the items listing the pages from the offset read so far.
struct BoxPages {
  using Component = WithListed<BoxTraits::Component>;
  static FakeService::Options Fake() { return BoxPreset::Options(); }
  static void SignIn(Component& S) { S.SetTokens("token"); }
  // The address of the second page, one entry per page.
  static std::string Next() { return "/2.0/folders/0/items?offset=1&limit=1"; }
  // A page at Offset holding one file of that name, of a listing of Total entries.
  static std::string Items(const std::string& Name, int Offset, int Total) {
    return R"({"total_count": )" + std::to_string(Total) + R"(, "offset": )" +
           std::to_string(Offset) + R"(, "limit": 1, "entries": [{"type": "file", "id": ")" + Name +
           R"(", "name": ")" + Name + R"("}]})";
  }
  static FakeReply Folder(const std::string& Name, int Total) {
    return FakeReply::Json(
        200, R"({"type": "folder", "id": "0", "item_collection": )" + Items(Name, 0, Total) + "}");
  }
  // A repeating page answers the first page's offset again.
  static void ScriptPages(FakeService& F, const std::string& Next, bool Repeat) {
    F.On("GET", "/2.0/folders/0").Reply(Folder("a", 3));
    if (Repeat) F.On("GET", Next).Serve(RepeatedPage(FakeReply::Json(200, Items("b", 0, 3))));
  }
  static void ScriptLaterPage(FakeService& F, const std::string& Next, FakeReply Later) {
    F.On("GET", "/2.0/folders/0").Reply(Folder("first", 2));
    F.On("GET", Next).Reply(std::move(Later));
  }
  static void ScriptWhole(FakeService& F) {
    F.On("GET", "/2.0/folders/0").Reply(Folder("kept", 1));
  }
  // An answer of the service without "entries".
  static FakeReply NotAListing() { return FakeReply::Json(200, R"({"total_count": 2})"); }
  // A later page with its "entries" of the wrong kind, beside the count every page carries.
  static std::vector<FakeReply> WrongKindPages() {
    return {FakeReply::Json(200, R"({"total_count": 2, "offset": 1, "entries": {"id": "x"}})"),
            FakeReply::Json(200, R"({"total_count": 2, "offset": 1, "entries": "x"})")};
  }
};

NEPHORA_CONFORMANCE(Box, PagingConformance, FolderListPaging<BoxPages>);
NEPHORA_CONFORMANCE(BoxDriveInfo, PagingConformance, DriveInfoPaging<BoxPages>);

}  // namespace nephora::test
