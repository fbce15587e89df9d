// Dropbox against the storage contract that every storage service passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/markup/Json.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "support/FakePresets.h"
#include "support/PagingConformance.h"
#include "support/StorageContract.h"

namespace nephora::dropbox {
namespace {

using test::DropBoxPreset;
using test::FakeReply;
using test::FakeService;

class TContractDropBox : public TWexCustomDropBox {
 public:
  using TWexCustomDropBox::TWexCustomDropBox;
  void SetAccessToken(const std::string& Token) { FToken_Access = Token; }
};

// The "path" member of a JSON text; empty when absent.
std::string PathOf(const std::string& Json) {
  auto value = ParseJSONValue(Json);
  const auto* o = dynamic_cast<const TJSONObject*>(value.get());
  const TJSONValue* path = o != nullptr ? o->GetValue("path") : nullptr;
  return path != nullptr ? path->Value() : std::string();
}

std::string ContractEntry(const std::string& Tag, const std::string& Name) {
  return "{\".tag\": \"" + Tag + "\", \"name\": \"" + Name + "\", \"path_display\": \"/" + Name +
         "\", \"id\": \"id:" + Name + "\"}";
}

struct DropBoxTraits {
  using Component = TContractDropBox;
  static FakeService::Options Fake() { return DropBoxPreset::Options(); }
  static void SignIn(Component& Box) { Box.SetAccessToken("tok"); }

  static void ScriptListing(FakeService& Fake) {
    Fake.Play(DropBoxPreset::Script("listing-three-pages.txt"));
  }
  static std::vector<std::string> ListedNames() {
    return {"Docs", "a.txt", "Z\xC3\xBCrich \xE2\x82\xAC.txt", "Fotos \xF0\x9F\x98\x80.jpg"};
  }
  static void ScriptCreateFolder(FakeService& Fake, const std::string& Name) {
    Fake.On("POST", DropBoxPreset::CreateFolder)
        .Reply(FakeReply::Json(200, ContractEntry("folder", Name)));
  }
  static void ScriptUpload(FakeService& Fake, const std::string& Name, std::size_t) {
    Fake.On("POST", DropBoxPreset::Upload).Reply(FakeReply::Json(200, ContractEntry("file", Name)));
  }
  static void ScriptDownload(FakeService& Fake, FakeReply Reply) {
    Fake.On("POST", DropBoxPreset::Download).Reply(std::move(Reply));
  }
  static void ScriptDelete(FakeService& Fake, const std::string& Name, bool Confirmed) {
    Fake.On("POST", DropBoxPreset::Delete)
        .Reply(Confirmed
                   ? FakeReply::Json(200, "{\"metadata\": " + ContractEntry("file", Name) + "}")
                   : FakeReply::Json(409,
                                     "{\"error_summary\": \"path_lookup/not_found/\", "
                                     "\"error\": {}}"));
  }
  // Operations name their item in the body's "path", file contents in the Dropbox-API-Arg
  // header; the path has a leading "/".
  static std::string SentName(const test::RecordedRequest& Request) {
    const std::string arg = Request.Header("Dropbox-API-Arg");
    const std::string path = PathOf(arg.empty() ? Request.Body : arg);
    return path.empty() ? path : path.substr(1);
  }
};

// The folder listing pages by cursor.
struct DropBoxPagingTraits {
  using Component = TContractDropBox;
  static FakeService::Options Fake() { return DropBoxPreset::Options(); }
  static void SignIn(Component& Box) { Box.SetAccessToken("tok"); }
  static std::string Next() { return "cursor-1"; }
  static void ScriptPages(FakeService& Fake, const std::string& Next, bool Repeat) {
    const std::string page = "{\"entries\": [" + ContractEntry("file", "a.txt") +
                             "], \"cursor\": \"" + Next + "\", \"has_more\": true}";
    Fake.On("POST", DropBoxPreset::ListFolder).Reply(FakeReply::Json(200, page));
    if (Repeat)
      Fake.On("POST", DropBoxPreset::ListFolderContinue)
          .Serve(test::RepeatedPage(FakeReply::Json(200, page)));
  }
  static std::string List(Component& Box) {
    return test::ListingError([&] { Box.GetFolderList(nullptr); });
  }
};

}  // namespace
}  // namespace nephora::dropbox

namespace nephora::test {
NEPHORA_CONFORMANCE(DropBox, StorageContract, nephora::dropbox::DropBoxTraits);
NEPHORA_CONFORMANCE(DropBox, PagingConformance, nephora::dropbox::DropBoxPagingTraits);
}  // namespace nephora::test
