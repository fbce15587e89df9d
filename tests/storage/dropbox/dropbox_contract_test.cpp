// Dropbox against the storage contract that every storage service passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/markup/Json.h"
#include "storage/StoragePaging.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "support/FakePresets.h"
#include "support/PagingConformance.h"
#include "support/StorageContract.h"

namespace nephora::dropbox {
namespace {

using test::DropBoxPreset;
using test::FakeReply;
using test::FakeService;

// Lets a test give the component an access token directly, without a sign-in.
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

// Builds a metadata entry whose path_display is "/" plus the name and whose id is "id:" plus the
// name.
std::string ContractEntry(const std::string& Tag, const std::string& Name) {
  return "{\".tag\": \"" + Tag + "\", \"name\": \"" + Name + "\", \"path_display\": \"/" + Name +
         "\", \"id\": \"id:" + Name + "\"}";
}

// Storage-contract traits: how to sign in, how to script each operation's reply, and how to read
// back the item name a request sent.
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
    // A confirmed delete returns the entry's metadata; otherwise a 409 reports the path as not
    // found.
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
    // The Dropbox-API-Arg header is used when present, otherwise the body. "/a.txt" gives "a.txt",
    // and a missing path stays empty instead of failing on substr.
    const std::string path = PathOf(arg.empty() ? Request.Body : arg);
    return path.empty() ? path : path.substr(1);
  }
};

// The storage of the paging suite, with a collection of its own for GetFolderInfo.
class TPagingDropBox : public test::WithListed<TContractDropBox> {
 public:
  using WithListed::WithListed;
  // A collection separate from the drive's own, which GetFolderInfo fills and Held reads.
  TDropBoxItems Tree{this, nullptr};
};

// The folder listings page by cursor: "files/list_folder", then "files/list_folder/continue"
// while "has_more".
struct DropBoxPages {
  using Component = TPagingDropBox;
  static FakeService::Options Fake() { return DropBoxPreset::Options(); }
  static void SignIn(Component& Box) { Box.SetAccessToken("tok"); }
  static std::string Next() { return "cursor-1"; }
  // An empty cursor marks the last page: it sets has_more to false.
  static FakeReply Page(const std::string& Name, const std::string& Cursor) {
    return FakeReply::Json(
        200, "{\"entries\": [" + ContractEntry("file", Name) + "], \"cursor\": \"" + Cursor +
                 "\", \"has_more\": " + (Cursor.empty() ? "false" : "true") + "}");
  }
  // With Repeat, every continue request is served the same page and cursor again, so the listing
  // never reaches an end on its own.
  static void ScriptPages(FakeService& Fake, const std::string& Next, bool Repeat) {
    Fake.On("POST", DropBoxPreset::ListFolder).Reply(Page("a.txt", Next));
    if (Repeat)
      Fake.On("POST", DropBoxPreset::ListFolderContinue)
          .Serve(test::RepeatedPage(Page("a.txt", Next)));
  }
  // The first page points to Next, and the continue request gets the reply under test.
  static void ScriptLaterPage(FakeService& Fake, const std::string& Next, FakeReply Later) {
    Fake.On("POST", DropBoxPreset::ListFolder).Reply(Page("first", Next));
    Fake.On("POST", DropBoxPreset::ListFolderContinue).Reply(std::move(Later));
  }
  static void ScriptWhole(FakeService& Fake) {
    // A single complete page; its entry "kept" is what a later failed listing must leave held.
    Fake.On("POST", DropBoxPreset::ListFolder).Reply(Page("kept", ""));
  }
  // An answer of the service that holds no "entries".
  static FakeReply NotAListing() {
    return FakeReply::Json(200, "{\"cursor\": \"c\", \"has_more\": false}");
  }
  static constexpr const char* ItemsMember = "entries";
};

struct DropBoxFolderInfoPaging : DropBoxPages {
  // GetFolderInfo reports failure as a boolean, so List turns a false result into the listing
  // error text for the suite.
  static constexpr bool Boolean = true;
  static std::string Held(Component& Box) { return test::HeldNames(&Box.Tree); }
  static std::string List(Component& Box) {
    return test::FalseListingError(Box, Box.GetFolderInfo("", &Box.Tree));
  }
};

}  // namespace
}  // namespace nephora::dropbox

namespace nephora::test {
// Registers the storage contract, then the paging suite for folder listings, drive info and folder
// info.
NEPHORA_CONFORMANCE(DropBox, StorageContract, nephora::dropbox::DropBoxTraits);
NEPHORA_CONFORMANCE(DropBox, PagingConformance, FolderListPaging<nephora::dropbox::DropBoxPages>);
NEPHORA_CONFORMANCE(DropBoxDriveInfo, PagingConformance,
                    DriveInfoPaging<nephora::dropbox::DropBoxPages>);
NEPHORA_CONFORMANCE(DropBoxFolderInfo, PagingConformance,
                    nephora::dropbox::DropBoxFolderInfoPaging);
}  // namespace nephora::test
